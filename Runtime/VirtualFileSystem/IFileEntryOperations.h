#pragma once
// The file-access operations of an entry whose open file (m_file) is an IFile: what the handlers
// that keep single-file streams in their entries forward. Without an open file each fails (0 for
// Position and Size) and reports no bytes.
#include <cstdint>

#include "Runtime/VirtualFileSystem/VirtualFileSystemTypes.h"

class IFile;
struct FileEntryData;

// Handlers store the file as an IFile*, so that it reads back as one.
IFile* GetOpenIFile(const FileEntryData& entry);
bool ReadOpenIFile(FileEntryData& entry, VFS::FileSize position, uint64_t size, void* buffer, uint64_t* bytesRead,
                   FileReadFlags flags);
bool ReadOpenIFile(FileEntryData& entry, uint64_t size, void* buffer, uint64_t* bytesRead, FileReadFlags flags);
bool WriteOpenIFile(FileEntryData& entry, VFS::FileSize position, uint64_t size, const void* data,
                    uint64_t* bytesWritten);
bool WriteOpenIFile(FileEntryData& entry, uint64_t size, const void* data, uint64_t* bytesWritten);
bool SeekOpenIFile(FileEntryData& entry, VFS::FileOffset offset, FileOrigin origin);
VFS::FileSize OpenIFilePosition(const FileEntryData& entry);
bool SetOpenIFileLength(FileEntryData& entry, VFS::FileSize length);
VFS::FileSize OpenIFileSize(const FileEntryData& entry);
