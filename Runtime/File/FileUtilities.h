#pragma once
// Whole-file reads and writes, existence tests, folder creation, deletion, moving, folder listings and
// unique temporary folders over the virtual file system. Unless noted, each function first makes its
// path absolute with the file system's ToAbsolute. The helpers keep no state and may run on any
// thread that may use the file system; failures are false, an empty string or an empty array.
#include <cstddef>
#include <cstdint>
#include <set>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Containers/StringRef.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystemTypes.h"

// How GetFolderContentsAtPath writes the paths it lists.
enum FolderContentsPathMode
{
    kFolderContentsRelativeToCurrentDirectory = 0,
    kFolderContentsRelativeToBasePath = 1,
    kFolderContentsAbsolute = 2,
};

bool IsDirectoryCreated(core::string_ref path);
// False for an empty path.
bool IsFileCreated(core::string_ref path);
bool IsPathCreated(core::string_ref path);
// True when the path has no parent folder.
bool IsParentDirectoryCreated(core::string_ref path);
// Whether another open file holds a lock on the file, or on any file below the folder. The path is
// used as given.
bool IsFileOrDirectoryInUse(core::string_ref path);
bool IsAbsoluteFilePath(core::string_ref path);
core::string PathToAbsolutePath(core::string_ref path);
VFS::FileSize GetFileLength(core::string_ref path);
bool SetFileFlags(core::string_ref path, uint32_t mask, uint32_t flags);
core::string GetUserAppDataFolder();
core::string GetApplicationPath();
core::string GetApplicationFolder();

// The whole file into the array, which is sized to the file. On a short or failed read the array is
// emptied and freed; when the file does not open it is left as it was.
bool ReadBufferFromFile(dynamic_array<uint8_t>& bytes, core::string_ref path);
// The same into a string (emptied on a short read).
bool ReadStringFromFile(core::string& string, core::string_ref path);
// Creates or truncates the file; true only when every byte was written and the file closed cleanly.
bool WriteBytesToFile(const void* data, size_t size, core::string_ref path);
// `size` bytes at `position` of the file, the path used as given; true only when all of them arrived.
bool ReadFromFile(core::string_ref path, void* buffer, VFS::FileSize position, uint64_t size);

// An existing entry answers whether it is a folder; a failure is printed to the console.
bool CreateDirectory(core::string_ref path);
// Creates the missing folders above the path first.
bool CreateDirectoryRecursive(core::string_ref path);
bool CreateAsDirectoryIfNotExists(core::string_ref path, bool recursive);
// An existing entry answers whether it is not a folder.
bool CreateAsFileIfNotExists(core::string_ref path);
bool DeleteFile(core::string_ref path);
bool DeleteFileOrDirectory(core::string_ref path);
bool DeleteFileOrDirectoryIfExists(core::string_ref path, bool recursive);
// Refuses a destination whose folder does not exist and an existing folder as destination (unless
// only the letter case differs); retries for about two seconds; keeps a replaced destination until
// the move has succeeded.
bool MoveFileOrDirectory(core::string_ref from, core::string_ref to);
// basePath followed directly by a new random GUID's 32 digits, created with its missing parents; the
// empty string when every attempt failed (each failure is logged as a warning).
core::string CreateUniqueTempDirectory(core::string_ref basePath, int attempts);
// Inserts the paths below the folder into `names`; always true.
bool GetFolderContentsAtPath(core::string_ref path, FileEnumerationFlag enumerationFlags, std::set<core::string>& names,
                             FolderContentsPathMode mode, core::string_ref basePath, bool recursive);
