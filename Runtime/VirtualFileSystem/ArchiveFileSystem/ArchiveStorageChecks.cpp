// What an archive must satisfy beyond its encoding, checked before one is read and before one is
// written: a malformed table must not send reads outside the data or give one name two meanings.
#include <algorithm>
#include <cstring>

#include "Runtime/Core/Compression/CompressionTypes.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageFields.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageHeader.h"

namespace ArchiveStorageHeader
{
namespace
{
// Relative, with no component that climbs out of the archive's folder, and readable as a string
// field.
bool IsContainedPath(core::string_ref path)
{
    if (path.empty() || path.front() == '/' || path.front() == '\\')
        return false;
    if (path.size() > ArchiveStorageFields::kMaxStringLength || memchr(path.data(), '\0', path.size()) != nullptr)
        return false;
    size_t start = 0;
    while (start <= path.size())
    {
        size_t end = start;
        while (end < path.size() && path[end] != '/' && path[end] != '\\')
            ++end;
        if (path.substr(start, end - start) == "..")
            return false;
        start = end + 1;
    }
    return true;
}
} // namespace

ReadResult CheckBlocks(const BlocksInfo& blocksInfo)
{
    for (const StorageBlock& block : blocksInfo.blocks)
    {
        if ((block.flags & kBlockCompressionMask) == kCompressionNone && block.uncompressedSize != block.compressedSize)
            return kReadInvalid;
    }
    return kReadOk;
}

ReadResult CheckDirectory(const DirectoryInfo& directory, uint64_t uncompressedDataSize)
{
    dynamic_array<const core::string*> paths(kMemTempAlloc);
    paths.reserve(directory.nodes.size());
    for (const Node& node : directory.nodes)
    {
        if (node.offset > uncompressedDataSize || node.size > uncompressedDataSize - node.offset)
            return kReadInvalid;
        if (!IsContainedPath(node.path))
            return kReadInvalid;
        paths.push_back(&node.path);
    }
    std::sort(paths.begin(), paths.end(), [](const core::string* a, const core::string* b) { return *a < *b; });
    const auto repeated = std::adjacent_find(paths.begin(), paths.end(),
                                             [](const core::string* a, const core::string* b) { return *a == *b; });
    return repeated == paths.end() ? kReadOk : kReadInvalid;
}
} // namespace ArchiveStorageHeader
