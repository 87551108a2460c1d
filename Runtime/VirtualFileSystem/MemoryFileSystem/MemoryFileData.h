#pragma once
// The bytes of a file held in memory, shared by reference between the memory file system's node
// and the files open over it. Each kind of store guards its own bytes, so that one thread writes
// and others read through open files at once. The store allocates its blocks with the label it was
// made with.
#include <cstdint>

#include "Runtime/Core/ThreadSharedObject.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystemTypes.h"

class MemoryFileData : public ThreadSharedObject<MemoryFileData>
{
public:
    explicit MemoryFileData(const MemLabelId& label) : ThreadSharedObject(label) {}
    virtual ~MemoryFileData() = default;

    // Locks the store and gives its whole contents as one buffer (null when empty); false when the
    // kind cannot. Every successful Lock is paired with an Unlock of what it gave.
    virtual bool Lock(void** out) = 0;
    virtual void Unlock(void* contents) = 0;
    // The bytes copied: fewer than asked at the end of the data.
    virtual uint64_t Read(VFS::FileSize position, uint64_t size, void* out) const = 0;
    // The bytes written.
    virtual uint64_t Write(VFS::FileSize position, uint64_t size, const void* data) = 0;
    virtual void SetLength(VFS::FileSize length) = 0;
    virtual VFS::FileSize Size() const = 0;
    // An independent copy under the label File, or null when the kind cannot be copied.
    virtual MemoryFileData* Clone() const = 0;
};
