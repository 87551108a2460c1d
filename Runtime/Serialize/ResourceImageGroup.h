#pragma once
// ResourceImageGroup: the resource images beside one serialized file (streamed data kept in memory
// whole), one slot each. The group only holds the pointers: the serialized file that takes the group
// over owns the images and frees them (kMemFile). Filled by whoever opens the file, before it is
// shared.
#include "Runtime/Core/Containers/String.h"

class ResourceImage;

struct ResourceImageGroup
{
    enum Slot
    {
        // "resG"
        kGPUResourceImage = 0,
        // "res"
        kResourceImage = 1,
        // "resS"
        kStreamingResourceImage = 2,
        kResourceImageCount = 3,
    };

    // Reads the file into the slot, replacing an image the slot held; a slot outside the group is
    // an error and is left alone.
    void AddResourceImage(int slot, const core::string& path);
    // Frees every image and empties the slots.
    void Clear();

    ResourceImage* resourceImages[kResourceImageCount] = {};
};
