// Synchronous files over POSIX descriptors.
#include "External/platkit/Platkit_FileIO.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "External/platkit/Platkit_ErrorStateReport.h"

namespace OxlenClassic
{
namespace
{
constexpr uint32_t kAccessMask = Platkit_FileIO_OpenFlags_Read | Platkit_FileIO_OpenFlags_Write;
constexpr uint32_t kCreateMask = Platkit_FileIO_OpenFlags_CreateNew | Platkit_FileIO_OpenFlags_CreateOrTruncate;
// Created files are readable and writable by all the umask allows, never executable.
constexpr mode_t kCreateMode = 0666;
// The most a single read or write call transfers on this system.
constexpr uint64_t kMaxChunk = 0x7FFFF000;

const char kDirectoryText[] = "The pathname points to a directory";

int OpenMode(uint32_t openFlags)
{
    int mode = O_RDONLY;
    if ((openFlags & kAccessMask) == Platkit_FileIO_OpenFlags_Write)
        mode = O_WRONLY;
    else if ((openFlags & kAccessMask) == kAccessMask)
        mode = O_RDWR;
    if ((openFlags & Platkit_FileIO_OpenFlags_CreateNew) != 0)
        mode |= O_CREAT;
    if ((openFlags & Platkit_FileIO_OpenFlags_CreateOrTruncate) != 0)
        mode |= O_CREAT | O_TRUNC;
    return mode;
}

void RaiseOpenError(Platkit_ErrorState* errorState, int errorNumber)
{
    switch (errorNumber)
    {
        case EPERM:
        case EACCES:
            Platkit_ErrorState_RaiseErrno(errorState, Platkit_ErrorCode::RequestedAccessIsNotAllowed, errorNumber);
            break;
        case ENOENT:
            Platkit_ErrorState_RaiseErrno(errorState, Platkit_ErrorCode::InvalidPathname, errorNumber);
            break;
        case EISDIR:
            Platkit_ErrorState_RaiseStaticText(errorState, Platkit_ErrorCode::InvalidPathname, kDirectoryText,
                                               errorNumber);
            break;
        default:
            Platkit_ErrorState_RaiseErrno(errorState, Platkit_ErrorCode::IOError, errorNumber);
            break;
    }
}

// Linux releases the descriptor even when close is interrupted: retrying could close a
// descriptor that another thread has opened meanwhile, so EINTR counts as closed.
bool CloseDescriptor(int descriptor, int& errorNumber)
{
    if (close(descriptor) == 0 || errno == EINTR)
        return true;
    errorNumber = errno;
    return false;
}

// The descriptor of `file`, or -1 with IOError (as the system reports a bad descriptor).
int Descriptor(Platkit_FileIO_SyncFile file, Platkit_ErrorState* errorState)
{
    if (file >= 0 && file <= INT_MAX)
        return static_cast<int>(file);
    Platkit_ErrorState_RaiseErrno(errorState, Platkit_ErrorCode::IOError, EBADF);
    return -1;
}

bool CheckTransfer(const void* buffer, uint64_t offset, uint64_t size, Platkit_ErrorState* errorState)
{
    if ((buffer == nullptr && size != 0) || offset > static_cast<uint64_t>(INT64_MAX))
    {
        Platkit_ErrorState_RaiseInvalidArgument(errorState);
        return false;
    }
    return true;
}
} // namespace

Platkit_FileIO_SyncFile Platkit_FileIO_SyncOpen(const char* pathname, uint32_t openFlags,
                                                Platkit_ErrorState* errorState)
{
    if (Platkit_ErrorState_HasError(errorState))
        return Platkit_FileIO_SyncFile_Invalid;
    if (pathname == nullptr || (openFlags & kAccessMask) == 0 || (openFlags & kCreateMask) == kCreateMask)
    {
        Platkit_ErrorState_RaiseInvalidArgument(errorState);
        return Platkit_FileIO_SyncFile_Invalid;
    }

    int descriptor;
    do
        descriptor = open(pathname, OpenMode(openFlags), kCreateMode);
    while (descriptor == -1 && errno == EINTR);
    if (descriptor == -1)
    {
        RaiseOpenError(errorState, errno);
        return Platkit_FileIO_SyncFile_Invalid;
    }

    struct stat status;
    if (fstat(descriptor, &status) != 0)
        Platkit_ErrorState_RaiseErrno(errorState, Platkit_ErrorCode::IOError, errno);
    else if (S_ISDIR(status.st_mode))
        Platkit_ErrorState_RaiseStaticText(errorState, Platkit_ErrorCode::InvalidPathname, kDirectoryText, 0);
    else
        return descriptor;
    int ignored;
    CloseDescriptor(descriptor, ignored);
    return Platkit_FileIO_SyncFile_Invalid;
}

Platkit_FileIO_SyncFile Platkit_FileIO_SyncFileFromNativeHandle(int64_t handle, Platkit_FileIO_NativeHandleType type)
{
    if (type != Platkit_FileIO_NativeHandleType::Posix)
        return Platkit_FileIO_SyncFile_Invalid;
    return handle;
}

uint64_t Platkit_FileIO_SyncRead(Platkit_FileIO_SyncFile file, uint64_t offset, void* buffer, uint64_t size,
                                 Platkit_ErrorState* errorState)
{
    if (Platkit_ErrorState_HasError(errorState) || !CheckTransfer(buffer, offset, size, errorState))
        return 0;
    const int descriptor = Descriptor(file, errorState);
    if (descriptor == -1)
        return 0;
    uint64_t done = 0;
    while (done < size)
    {
        const size_t chunk = static_cast<size_t>(std::min(size - done, kMaxChunk));
        const ssize_t result =
            pread(descriptor, static_cast<char*>(buffer) + done, chunk, static_cast<off_t>(offset + done));
        if (result == -1 && errno == EINTR)
            continue;
        if (result == -1)
        {
            Platkit_ErrorState_RaiseErrno(errorState, Platkit_ErrorCode::IOError, errno);
            break;
        }
        if (result == 0)
            break; // End of file.
        done += static_cast<uint64_t>(result);
    }
    return done;
}

uint64_t Platkit_FileIO_SyncWrite(Platkit_FileIO_SyncFile file, uint64_t offset, const void* buffer, uint64_t size,
                                  Platkit_ErrorState* errorState)
{
    if (Platkit_ErrorState_HasError(errorState) || !CheckTransfer(buffer, offset, size, errorState))
        return 0;
    const int descriptor = Descriptor(file, errorState);
    if (descriptor == -1)
        return 0;
    uint64_t done = 0;
    while (done < size)
    {
        const size_t chunk = static_cast<size_t>(std::min(size - done, kMaxChunk));
        const ssize_t result =
            pwrite(descriptor, static_cast<const char*>(buffer) + done, chunk, static_cast<off_t>(offset + done));
        if (result == -1 && errno == EINTR)
            continue;
        if (result == -1)
        {
            Platkit_ErrorState_RaiseErrno(errorState, Platkit_ErrorCode::IOError, errno);
            break;
        }
        if (result == 0)
            break; // Nothing more can be written; retrying would spin.
        done += static_cast<uint64_t>(result);
    }
    return done;
}

void Platkit_FileIO_SyncFlush(Platkit_FileIO_SyncFile file, Platkit_ErrorState* errorState)
{
    if (Platkit_ErrorState_HasError(errorState))
        return;
    const int descriptor = Descriptor(file, errorState);
    if (descriptor != -1 && fsync(descriptor) != 0)
        Platkit_ErrorState_RaiseErrno(errorState, Platkit_ErrorCode::IOError, errno);
}

void Platkit_FileIO_SyncSetFileSize(Platkit_FileIO_SyncFile file, uint64_t size, Platkit_ErrorState* errorState)
{
    if (Platkit_ErrorState_HasError(errorState))
        return;
    if (size > static_cast<uint64_t>(INT64_MAX))
    {
        Platkit_ErrorState_RaiseInvalidArgument(errorState);
        return;
    }
    const int descriptor = Descriptor(file, errorState);
    if (descriptor == -1)
        return;
    int result;
    do
        result = ftruncate(descriptor, static_cast<off_t>(size));
    while (result != 0 && errno == EINTR);
    if (result != 0)
        Platkit_ErrorState_RaiseErrno(errorState, Platkit_ErrorCode::IOError, errno);
}

uint64_t Platkit_FileIO_SyncGetFileSize(Platkit_FileIO_SyncFile file, Platkit_ErrorState* errorState)
{
    if (Platkit_ErrorState_HasError(errorState))
        return 0;
    const int descriptor = Descriptor(file, errorState);
    if (descriptor == -1)
        return 0;
    struct stat status;
    if (fstat(descriptor, &status) != 0)
    {
        Platkit_ErrorState_RaiseErrno(errorState, Platkit_ErrorCode::IOError, errno);
        return 0;
    }
    return static_cast<uint64_t>(status.st_size);
}

void Platkit_FileIO_SyncClose(Platkit_FileIO_SyncFile file, Platkit_ErrorState* errorState)
{
    if (Platkit_ErrorState_HasError(errorState))
        return;
    const int descriptor = Descriptor(file, errorState);
    int errorNumber = 0;
    if (descriptor != -1 && !CloseDescriptor(descriptor, errorNumber))
        Platkit_ErrorState_RaiseErrno(errorState, Platkit_ErrorCode::IOError, errorNumber);
}
} // namespace OxlenClassic
