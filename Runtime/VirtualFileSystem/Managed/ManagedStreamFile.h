#pragma once
// A stream object of the game's managed code read as a file, so that an archive can be loaded from
// it: reads go through the static methods of the managed class "ManagedStreamHelpers"
// (ManagedStreamRead, ManagedStreamSeek, ManagedStreamLength) into a managed byte array kept as the
// read buffer, one managed call per buffer refill. Seeks only move the position; the managed
// stream is sought when a refill starts somewhere else than where it stands. Read-only.
//
// One thread at a time (the loading thread of an asset-bundle load); the calling thread is attached
// to the managed domain for each call.
#include <cstdint>

#include "Runtime/Allocator/MemLabel.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include "Runtime/VirtualFileSystem/IFile.h"

class ManagedStreamFile final : public IFile
{
public:
    static constexpr uint32_t kDefaultBufferSize = 32 * 1024;

    // A bufferSize of 0 means the default.
    ManagedStreamFile(ScriptingObjectPtr stream, ScriptingDomainPtr domain, uint32_t bufferSize);
    ~ManagedStreamFile() override;

    // The entry of a new file over the stream; the entry owns the file.
    static FileSystemEntry CreateFileSystemEntry(const MemLabelId& label, ScriptingObjectPtr stream,
                                                 ScriptingDomainPtr domain, uint32_t bufferSize);

    bool IsOpen() const override { return m_StreamHandle.HasTarget(); }
    bool Close() override;
    bool Read(VFS::FileSize position, uint64_t size, void* buffer, uint64_t& bytesRead, FileReadFlags flags) override;
    bool Read(uint64_t size, void* buffer, uint64_t& bytesRead, FileReadFlags flags) override;
    bool Write(VFS::FileSize, uint64_t, const void*, uint64_t& written) override;
    bool Write(uint64_t, const void*, uint64_t& written) override;
    // From the end the offset is added to the size, as managed streams do.
    bool Seek(VFS::FileOffset offset, FileOrigin origin) override;
    VFS::FileSize Position() const override { return m_Position; }
    bool SetLength(VFS::FileSize) override { return false; }
    // Asked from the stream until it answers a length other than 0.
    VFS::FileSize Size() const override;
    bool Flush() override { return false; }

private:
    // Fills the buffer from position p; false when nothing came.
    bool Refill(VFS::FileSize position);
    // One buffer from the stream: the array's bytes, or null; `count` receives the bytes read.
    const uint8_t* ManagedRead(int32_t& count);
    bool ManagedSeek(VFS::FileSize position);
    bool EnsureManagedBuffer();

    // Holds the stream: the file is its one native reference.
    ScriptingGCHandle m_StreamHandle;
    ScriptingArrayPtr m_Buffer;
    ScriptingGCHandle m_BufferHandle;
    uint32_t m_BufferSize;
    const uint8_t* m_BufferData = nullptr;
    VFS::FileSize m_BufferPosition = 0;
    uint64_t m_BufferedBytes = 0;
    VFS::FileSize m_Position = 0;
    VFS::FileSize m_StreamPosition = 0;
    mutable VFS::FileSize m_Length = 0;
    ScriptingDomainPtr m_Domain;
};
