#pragma once
// SerializedFileFormatVersion: the format version a serialized file's header names. Versions 0 and
// 2 to 22 are read; each constant names the first version with a change of layout.
#include <cstdint>

enum SerializedFileFormatVersion : uint32_t
{
    kUnsupportedFormatVersion = 1,
    // Recursive type-tree nodes carry 4 bytes after the byte size (2 only), then no index and no
    // meta flag (3 only).
    kRecursiveNodesWithPadding = 2,
    kRecursiveNodesWithoutIndex = 3,
    kExternalsWithGUID = 5,
    kExternalsWithUnusedString = 6,
    kEngineVersionString = 7,
    kTargetPlatform = 8,
    kHeaderAtStart = 9,
    kBlobTypeTrees = 10,
    // Type trees are recursive once more at 11 only.
    kScriptTypeReferences = 11,
    kBlobTypeTreesForGood = 12,
    kTypeTreesPresentAndTypeHashes = 13,
    kLargePathIDs = 14,
    kObjectStrippedFlag = 15,
    kTypeIndexInObjects = 16,
    kScriptTypeIndexInTypes = 17,
    kRefTypeHashInNodes = 18,
    kReferenceTypes = 20,
    kTypeDependencies = 21,
    kLargeFiles = 22,
    kCurrentSerializeVersion = kLargeFiles,
};
