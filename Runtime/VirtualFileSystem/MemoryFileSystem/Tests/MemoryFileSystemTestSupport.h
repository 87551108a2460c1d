#pragma once
// Shared by the memory file tests: a memory file system fixture, whole-file reads and writes
// through accessors, and reproducible bytes.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFileSystem.h"
#include "Runtime/VirtualFileSystem/Tests/FileSystemTestSupport.h"

// Bytes 0, 1, ... 250, 0, 1, ...: a misplaced byte shows.
inline std::vector<uint8_t> CountingBytes(size_t size, uint8_t first = 0)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = uint8_t((first + i) % 251);
    return bytes;
}

class MemoryFileSystemTest : public ::testing::Test
{
protected:
    FileSystemEntry Entry(const std::string& path) { return FileSystemEntry(path.c_str(), memory); }

    bool WriteFile(const std::string& path, const std::string& content)
    {
        FileSystemEntry entry = Entry(path);
        return WriteWholeFile(entry, content);
    }

    // Empty when the file does not open for reading.
    std::string ReadFile(const std::string& path)
    {
        FileSystemEntry entry = Entry(path);
        return ReadWholeFile(entry);
    }

    MemoryFileSystem memory{"mem:/"};
};
