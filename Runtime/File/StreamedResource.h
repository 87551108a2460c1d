#pragma once
// Where the payload of an asset too large to live inside it is kept: a byte range of another file.
// Audio and video clips store one and read the bytes themselves later.
#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Containers/StringRef.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystemTypes.h"

// The transfer visitors of serialization.
class GenerateTypeTreeTransfer;
class RemapPPtrTransfer;
class SafeBinaryRead;
class StreamedBinaryRead;
class StreamedBinaryWrite;

struct StreamedResource
{
    bool operator==(const StreamedResource& other) const;

    // Fields "m_Source", "m_Offset" and "m_Size"; defined with the transfer visitors. After m_Source
    // the reading visitors call ApplyPathPrefix with their path prefix for streamed data.
    void Transfer(GenerateTypeTreeTransfer& transfer);
    void Transfer(SafeBinaryRead& transfer);
    void Transfer(StreamedBinaryRead& transfer);
    void Transfer(StreamedBinaryWrite& transfer);
    // A byte range holds no object references.
    void Transfer(RemapPPtrTransfer&) {}

    // With a prefix, m_Source becomes the prefix, "/" and the stored source, also when that is empty;
    // without one it stays. The stored source comes from a data file and must stay inside the
    // prefix's folder: an absolute one, or one with a ".." component, empties the resource, logs an
    // error and gives false.
    bool ApplyPathPrefix(core::string_ref prefix);

    core::string m_Source;
    VFS::FileSize m_Offset = 0;
    uint64_t m_Size = 0;
};
