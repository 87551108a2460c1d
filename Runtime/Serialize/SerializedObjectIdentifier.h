#pragma once
// SerializedObjectIdentifier: where a file object lives, as the global serialized-file index of its
// file and its identifier inside that file. Identifiers order by file, then by local identifier, so
// that an ordered table keeps the objects of one file together in ascending local order.
#include <cstdint>

struct SerializedObjectIdentifier
{
    // -1: no file.
    int32_t serializedFileIndex = -1;
    int64_t localIdentifierInFile = 0;

    SerializedObjectIdentifier() = default;
    SerializedObjectIdentifier(int32_t fileIndex, int64_t localIdentifier)
        : serializedFileIndex(fileIndex), localIdentifierInFile(localIdentifier)
    {
    }

    friend bool operator==(const SerializedObjectIdentifier& a, const SerializedObjectIdentifier& b)
    {
        return a.serializedFileIndex == b.serializedFileIndex && a.localIdentifierInFile == b.localIdentifierInFile;
    }
    friend bool operator<(const SerializedObjectIdentifier& a, const SerializedObjectIdentifier& b)
    {
        if (a.serializedFileIndex != b.serializedFileIndex)
            return a.serializedFileIndex < b.serializedFileIndex;
        return a.localIdentifierInFile < b.localIdentifierInFile;
    }
};
