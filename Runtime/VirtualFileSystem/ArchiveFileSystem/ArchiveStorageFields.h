#pragma once
// The fields of the archive formats over a file accessor: big-endian integers, raw bytes and
// zero-terminated strings, read at the accessor's position and leaving it just behind the field.
#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Containers/StringRef.h"

class FileAccessor;

namespace ArchiveStorageFields
{
// The longest string a field may hold: paths longer than an entry's could not name a file.
constexpr uint64_t kMaxStringLength = 1039;

// Exactly `size` bytes, or false.
bool ReadBytes(FileAccessor& file, void* out, uint64_t size);
bool ReadU16(FileAccessor& file, uint16_t& value);
bool ReadU32(FileAccessor& file, uint32_t& value);
bool ReadU64(FileAccessor& file, uint64_t& value);
// False when the file ends before the terminator or the string is longer than kMaxStringLength.
bool ReadString(FileAccessor& file, core::string& value);
// The next u32 without moving on.
bool PeekU32(FileAccessor& file, uint32_t& value);
// Whether `count` records of at least `recordSize` bytes fit in what the file holds from its
// position: counts read from a file are checked before anything is sized by them.
bool FitsRemaining(const FileAccessor& file, uint64_t count, uint64_t recordSize);

bool WriteBytes(FileAccessor& file, const void* data, uint64_t size);
bool WriteU16(FileAccessor& file, uint16_t value);
bool WriteU32(FileAccessor& file, uint32_t value);
bool WriteU64(FileAccessor& file, uint64_t value);
// The characters and the terminator.
bool WriteString(FileAccessor& file, core::string_ref value);
} // namespace ArchiveStorageFields
