#pragma once
// The vocabulary shared by the virtual file system, its handlers and its callers. Every enumeration
// is 32-bit; the numbers are fixed because handlers, scripts and the platform's lock calls share them.
#include <cstdint>

namespace VFS
{
// A size or a position in a file.
typedef uint64_t FileSize;
// A signed distance to seek by.
typedef int64_t FileOffset;
} // namespace VFS

// The longest path an entry holds; its buffer has room for the terminator as well.
constexpr uint32_t kMaxEntryPathLength = 1039;

enum FilePermission : int32_t
{
    kReadPermission = 0,
    kWritePermission = 1,     // create or truncate
    kReadWritePermission = 2, // the local file system creates a missing file when this open fails
    kAppendPermission = 3,    // create, then position at the end
};

// Handed to a handler's Open unchanged; the handlers ignore it. Callers above the file system use the
// retry bit for their own retries.
enum FileAutoBehavior : int32_t
{
    kNormalBehavior = 0,
    kSilentReturnOnOpenFail = 1,
    kRetryOnOpenFail = 2,
};

// Where a seek offset is measured from. From the end, the offset is added to the size.
enum FileOrigin : int32_t
{
    kBeginning = 1,
    kCurrent = 2,
    kEnding = 3,
};

enum FileReadFlags : int32_t
{
    kFileReadNoFlags = 0,
};

// The operation codes of the POSIX advisory lock.
enum FileLockMode : int32_t
{
    kExclusive = 2,
    kNoLock = 8,
};

enum ThreadIORestrictionMode : int32_t
{
    kThreadIORestrictionNone = 0,
    kThreadIORestrictionErrorOnMainThread = 1,
};

// Per-entry flags set with SetFlags. The device maps the index and backup bits to its
// exclude-from-backup attribute.
enum FileFlags : uint32_t
{
    kFileFlagDontIndex = 1,
    kFileFlagTemporary = 2,
    kFileFlagHidden = 4,
    kFileFlagExcludeFromBackup = 8,
    kAllFileFlags = kFileFlagDontIndex | kFileFlagTemporary | kFileFlagExcludeFromBackup,
};

// The last error of an entry.
enum FileSystemError : int32_t
{
    kFileSystemErrorNone = 0,
    kFileSystemErrorNotFound = 1,
    kFileSystemErrorAlreadyExists = 7,
    kFileSystemErrorAccessDenied = 9,
    // Also set when two entries belong to different handlers.
    kFileSystemErrorCrossDevice = 10,
    kFileSystemErrorUnknown = 14,
    kFileSystemErrorNotSupported = 15,
};

// What an enumeration leaves out (each handler applies the bits to its own entries).
enum FileEnumerationFlag : uint32_t
{
    kEnumerateAll = 0,
    kEnumerateSkipHiddenFiles = 2,
    kEnumerateSkipHiddenDirectories = 4,
    kEnumerateSkipFiles = 8,
    kEnumerateSkipDirectories = 16,
    // Names starting with '.', "cvs" in any case, and names ending in '~'.
    kEnumerateSkipBlacklist = 32,
    // Files whose name ends in ".tmp" in any case.
    kEnumerateSkipTmp = 64,
    // Lists nothing and sums the sizes of the files instead.
    kEnumerateSizeOnly = 128,
};

enum FileSystemCopyMoveFlags : uint32_t
{
    kFileSystemCopyMoveNone = 0,
    // A copy first deletes the destination recursively.
    kFileSystemCopyMoveDeleteDestination = 1,
    // A move keeps an existing destination as a backup until it has succeeded.
    kFileSystemCopyMoveBackupDestination = 2,
    // A copy counts a file whose destination already exists as copied.
    kFileSystemCopyMoveSkipExisting = 4,
};
