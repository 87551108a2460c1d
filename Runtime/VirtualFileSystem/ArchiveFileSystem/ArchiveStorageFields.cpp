#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageFields.h"

#include <cstring>

#include "Runtime/VirtualFileSystem/FileAccessor.h"

namespace ArchiveStorageFields
{
namespace
{
template <typename T>
bool ReadBigEndian(FileAccessor& file, T& value)
{
    uint8_t bytes[sizeof(T)];
    if (!ReadBytes(file, bytes, sizeof(T)))
        return false;
    T result = 0;
    for (uint8_t byte : bytes)
        result = T((result << 8) | byte);
    value = result;
    return true;
}

template <typename T>
bool WriteBigEndian(FileAccessor& file, T value)
{
    uint8_t bytes[sizeof(T)];
    for (size_t i = sizeof(T); i-- > 0;)
    {
        bytes[i] = uint8_t(value);
        value = T(value >> 8);
    }
    return WriteBytes(file, bytes, sizeof(T));
}
} // namespace

bool ReadBytes(FileAccessor& file, void* out, uint64_t size)
{
    uint8_t* destination = static_cast<uint8_t*>(out);
    uint64_t done = 0;
    // A file may deliver fewer bytes than asked at a time.
    while (done < size)
    {
        uint64_t read = 0;
        if (!file.Read(size - done, destination + done, &read, kFileReadNoFlags) || read == 0)
            return false;
        done += read;
    }
    return true;
}

bool ReadU16(FileAccessor& file, uint16_t& value)
{
    return ReadBigEndian(file, value);
}

bool ReadU32(FileAccessor& file, uint32_t& value)
{
    return ReadBigEndian(file, value);
}

bool ReadU64(FileAccessor& file, uint64_t& value)
{
    return ReadBigEndian(file, value);
}

bool ReadString(FileAccessor& file, core::string& value)
{
    const VFS::FileSize start = file.Position();
    value.clear();
    char chunk[64];
    for (;;)
    {
        uint64_t read = 0;
        if (!file.Read(sizeof(chunk), chunk, &read, kFileReadNoFlags) || read == 0)
            return false;
        const char* terminator = static_cast<const char*>(memchr(chunk, '\0', size_t(read)));
        const size_t length = terminator != nullptr ? size_t(terminator - chunk) : size_t(read);
        if (value.size() + length > kMaxStringLength)
            return false;
        value.append(chunk, length);
        if (terminator != nullptr)
            return file.Seek(VFS::FileOffset(start + value.size() + 1), kBeginning);
    }
}

bool PeekU32(FileAccessor& file, uint32_t& value)
{
    const VFS::FileSize start = file.Position();
    const bool read = ReadU32(file, value);
    return file.Seek(VFS::FileOffset(start), kBeginning) && read;
}

bool FitsRemaining(const FileAccessor& file, uint64_t count, uint64_t recordSize)
{
    const VFS::FileSize size = file.Size();
    const VFS::FileSize position = file.Position();
    const uint64_t remaining = position < size ? size - position : 0;
    return count <= remaining / recordSize;
}

bool WriteBytes(FileAccessor& file, const void* data, uint64_t size)
{
    uint64_t written = 0;
    return file.Write(size, data, &written) && written == size;
}

bool WriteU16(FileAccessor& file, uint16_t value)
{
    return WriteBigEndian(file, value);
}

bool WriteU32(FileAccessor& file, uint32_t value)
{
    return WriteBigEndian(file, value);
}

bool WriteU64(FileAccessor& file, uint64_t value)
{
    return WriteBigEndian(file, value);
}

bool WriteString(FileAccessor& file, core::string_ref value)
{
    const char terminator = '\0';
    return WriteBytes(file, value.data(), value.size()) && WriteBytes(file, &terminator, 1);
}
} // namespace ArchiveStorageFields
