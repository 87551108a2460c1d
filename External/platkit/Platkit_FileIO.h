#pragma once
// Synchronous file access by descriptor and offset. Interrupted system calls are retried.
#include <cstdint>

#include "External/platkit/Platkit_ErrorState.h"

namespace OxlenClassic
{
// The system file descriptor.
using Platkit_FileIO_SyncFile = int64_t;
constexpr Platkit_FileIO_SyncFile Platkit_FileIO_SyncFile_Invalid = -1;

// Bits 0-1 are the access (0 is invalid); CreateNew and CreateOrTruncate exclude each other.
enum Platkit_FileIO_OpenFlags : uint32_t
{
    Platkit_FileIO_OpenFlags_Read = 1,
    Platkit_FileIO_OpenFlags_Write = 2,
    // Creates the file when it is missing.
    Platkit_FileIO_OpenFlags_CreateNew = 4,
    // Creates the file, or truncates it to length 0.
    Platkit_FileIO_OpenFlags_CreateOrTruncate = 8,
};

enum class Platkit_FileIO_NativeHandleType : uint32_t
{
    Posix = 1,
};

// Opens a file (never a directory); created files get mode 0666 less the process umask.
// Returns the handle or -1.
Platkit_FileIO_SyncFile Platkit_FileIO_SyncOpen(const char* pathname, uint32_t openFlags,
                                                Platkit_ErrorState* errorState);
// `handle` when it is a POSIX descriptor other than -1; otherwise -1.
Platkit_FileIO_SyncFile Platkit_FileIO_SyncFileFromNativeHandle(int64_t handle, Platkit_FileIO_NativeHandleType type);
// Reads up to `size` bytes at `offset`, stopping early at the end of the file; returns the
// bytes read.
uint64_t Platkit_FileIO_SyncRead(Platkit_FileIO_SyncFile file, uint64_t offset, void* buffer, uint64_t size,
                                 Platkit_ErrorState* errorState);
// Writes `size` bytes at `offset`; returns the bytes written.
uint64_t Platkit_FileIO_SyncWrite(Platkit_FileIO_SyncFile file, uint64_t offset, const void* buffer, uint64_t size,
                                  Platkit_ErrorState* errorState);
// Forces the file's data to storage.
void Platkit_FileIO_SyncFlush(Platkit_FileIO_SyncFile file, Platkit_ErrorState* errorState);
// Truncates or extends the file.
void Platkit_FileIO_SyncSetFileSize(Platkit_FileIO_SyncFile file, uint64_t size, Platkit_ErrorState* errorState);
// The file's size; 0 on error.
uint64_t Platkit_FileIO_SyncGetFileSize(Platkit_FileIO_SyncFile file, Platkit_ErrorState* errorState);
void Platkit_FileIO_SyncClose(Platkit_FileIO_SyncFile file, Platkit_ErrorState* errorState);
} // namespace OxlenClassic
