#pragma once
// StreamingInfo: bytes of an object kept outside it, in a resource file: where they start, how many
// there are, and the file's path. Serialized version 2; version 1 stored "offset" in 32 bits.
#include <cstdint>

#include "Runtime/Core/Containers/String.h"

// Which of a serialized file's resource images holds a resource's bytes (textures use 2); the binary
// visitors pass it through.
enum ActiveResourceImage : int32_t
{
};

struct StreamingInfo
{
    uint64_t offset = 0;
    uint32_t size = 0;
    core::string path;

    static const char* GetTypeString() { return "StreamingInfo"; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        if (transfer.IsVersionSmallerOrEqual(1))
        {
            uint32_t oldOffset = uint32_t(offset);
            transfer.Transfer(oldOffset, "offset");
            offset = oldOffset;
        }
        else
        {
            transfer.Transfer(offset, "offset");
        }
        transfer.Transfer(size, "size");
        transfer.Transfer(path, "path");
    }

    // With a folder and a path, the path becomes folder + "/" + path. The path comes from a data file
    // and must stay inside the folder: an absolute one, or one with a ".." component, empties the
    // info, logs an error and gives false.
    bool ApplyResourceFolder(const char* folder);
};
