#pragma once
// LoadProgress: what a batch load reports while it reads, owned by the caller. The persistent
// manager advances it once per object of the batch and calls the callbacks, in the order they were
// added, for every object the read produced. Used on the loading thread.
#include "Runtime/Utilities/DynamicArray.h"

class Object;

struct LoadProgress
{
    typedef void (*Callback)(Object& object, void* userData);

    struct CallbackEntry
    {
        Callback function;
        void* userData;
    };

    // `progressOut` (may be null) receives processed x scale / total.
    LoadProgress(float* progressOut, float progressScale, float totalItems);

    void AddCallback(Callback function, void* userData);
    // One more item visited: counted up to the total and written out (1 when the total is 0).
    void ItemProcessed();
    void ObjectLoaded(Object& object) const;

    float* progressOut;
    float progressScale;
    float totalItems;
    float processedItems;
    dynamic_array<CallbackEntry> callbacks;
};
