#include "Modules/ContentLoad/FileStreamerSystem.h"

#include <algorithm>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/AtomicStack.h"

namespace
{
// The read manager's requirement for destination buffers.
constexpr size_t kPageBufferAlignment = 1024;
} // namespace

FileStreamerPage::FileStreamerPage(FileStreamerSystem& system, uint8_t* buffer, uint32_t capacity)
    : m_Buffer(buffer), m_Capacity(capacity), m_System(system)
{
}

void FileStreamerPage::Release()
{
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        m_System.ReturnPage(this);
}

FileStreamerSystem::FileStreamerSystem(const MemLabelId& label, uint32_t pageCount, uint32_t pageSize)
    : m_Label(label), m_FreeList(int(pageCount * 2), label), m_CompletionQueue(m_FreeList, label),
      m_RequestQueue(m_FreeList, label), m_Pool(CreateAtomicStack()), m_PageSize(pageSize), m_PageCount(pageCount),
      m_Update(&UpdateSystemStatic, this)
{
    AddPages(pageCount);
}

FileStreamerSystem::~FileStreamerSystem()
{
    m_Update.WaitForIdle();
    uint32_t freed = 0;
    while (FileStreamerPage* page = PopFreePage())
    {
        OXLEN_FREE(m_Label, page->m_Buffer);
        page->~FileStreamerPage();
        OXLEN_FREE(m_Label, page);
        ++freed;
    }
    if (freed != m_PageCount)
        ErrorStringMsg("FileStreamerSystem destroyed while %u of its %u pages are still held", m_PageCount - freed,
                       m_PageCount);
    DestroyAtomicStack(m_Pool);
}

void FileStreamerSystem::AddPages(uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        uint8_t* buffer = static_cast<uint8_t*>(OXLEN_MALLOC_ALIGNED(m_Label, m_PageSize, kPageBufferAlignment));
        void* storage = OXLEN_MALLOC_ALIGNED(m_Label, sizeof(FileStreamerPage), 16);
        m_Pool->Push(new (storage) FileStreamerPage(*this, buffer, m_PageSize));
        m_FreePageCount.fetch_add(1, std::memory_order_release);
    }
}

FileStreamerPage* FileStreamerSystem::PopFreePage()
{
    AtomicNode* node = m_Pool->Pop();
    if (node == nullptr)
        return nullptr;
    m_FreePageCount.fetch_sub(1, std::memory_order_acq_rel);
    return static_cast<FileStreamerPage*>(node);
}

void FileStreamerSystem::ReadFileAsync(const core::string& path, FileStreamerFile& file, FileStreamCallback* callback,
                                       void* userData)
{
    file.path = path;
    file.fileSize = 0;
    file.userData = userData;
    file.issuedCount = 0;
    file.completedCount = 0;
    file.readFailed = false;
    file.callback = callback;
    file.cancel.store(false, std::memory_order_relaxed);
    m_RequestQueue.Enqueue(&file);
    QueueUpdate();
}

void FileStreamerSystem::ReturnPage(FileStreamerPage* page)
{
    page->m_RefCount.store(1, std::memory_order_relaxed);
    page->m_Offset = 0;
    page->m_File = nullptr;
    page->m_BytesRead = 0;
    page->m_ExpectedBytes = 0;
    page->m_UserData = nullptr;
    page->m_FileSize = 0;
    page->m_Command.Reset(AsyncReadCommand::kReadFile);
    m_Pool->Push(page);
    m_FreePageCount.fetch_add(1, std::memory_order_release);
    QueueUpdate();
}

void FileStreamerSystem::ReadCompleteCallbackStatic(AsyncReadCommand& command, AsyncReadCommand::Status status)
{
    FileStreamerPage* page = static_cast<FileStreamerPage*>(command.userData);
    // A failed read may report bytes of an earlier attempt: only a completed or short read counts.
    const bool delivered = status == AsyncReadCommand::kStatusComplete || status == AsyncReadCommand::kStatusTruncated;
    page->m_BytesRead = delivered ? uint32_t(std::min<uint64_t>(command.bytesRead, page->m_Capacity)) : 0;
    page->m_System.m_CompletionQueue.Enqueue(page);
    page->m_System.QueueUpdate();
}

void FileStreamerSystem::UpdateSystem()
{
    IssueReads();
    DeliverPages();
}

bool FileStreamerSystem::StartCurrentFile()
{
    FileStreamerFile& file = *m_CurrentFile;
    const core::string absolute = PathToAbsolutePath(file.path);
    if (!IsFileCreated(absolute))
    {
        ErrorStringMsg("FileStreamer could not find the file %s (%s)", file.path.c_str(), absolute.c_str());
        m_CurrentFile = nullptr;
        file.callback(kFileStreamEventError, file.userData, nullptr);
        return false;
    }
    file.fileSize = GetFileLength(absolute);
    m_ReadOffset = 0;
    if (file.fileSize == 0)
    {
        m_CurrentFile = nullptr;
        file.callback(kFileStreamEventComplete, file.userData, nullptr);
        return false;
    }
    return true;
}

void FileStreamerSystem::IssueReads()
{
    for (;;)
    {
        if (m_CurrentFile == nullptr)
        {
            void* next = nullptr;
            if (!m_RequestQueue.Dequeue(next))
                return;
            m_CurrentFile = static_cast<FileStreamerFile*>(next);
            if (!StartCurrentFile())
                continue;
        }
        FileStreamerFile& file = *m_CurrentFile;
        if (file.issuedCount == 0 && file.cancel.load(std::memory_order_acquire))
        {
            m_CurrentFile = nullptr;
            file.callback(kFileStreamEventCancelled, file.userData, nullptr);
            continue;
        }
        FileStreamerPage* page = PopFreePage();
        if (page == nullptr)
            return;

        const uint64_t remaining = file.fileSize - m_ReadOffset;
        const uint32_t size = uint32_t(std::min<uint64_t>(m_PageSize, remaining));
        page->m_File = &file;
        page->m_Offset = m_ReadOffset;
        page->m_ExpectedBytes = size;
        page->m_UserData = file.userData;
        page->m_FileSize = file.fileSize;
        ++file.issuedCount;

        AsyncReadCommand& command = page->m_Command;
        command.Reset(AsyncReadCommand::kReadFile);
        command.path = file.path;
        command.buffer = page->m_Buffer;
        command.size = size;
        command.offset = m_ReadOffset;
        command.callback = &ReadCompleteCallbackStatic;
        command.userData = page;
        command.assetContext.subsystem = kAssetSubsystemContentLoading;

        m_ReadOffset += m_PageSize;
        if (m_ReadOffset >= file.fileSize)
            m_CurrentFile = nullptr;
        AsyncReadRequest(&command);
    }
}

void FileStreamerSystem::DeliverPages()
{
    void* entry = nullptr;
    while (m_CompletionQueue.Dequeue(entry))
    {
        FileStreamerPage* page = static_cast<FileStreamerPage*>(entry);
        FileStreamerFile& file = *page->m_File;
        ++file.completedCount;
        if (page->m_BytesRead != page->m_ExpectedBytes && !file.readFailed)
        {
            // The file changed or went away under the read: its owner must not wait for bytes that
            // will never come.
            ErrorStringMsg("FileStreamer read %u of %u bytes at offset %llu of %s", page->m_BytesRead,
                           page->m_ExpectedBytes, (unsigned long long)page->m_Offset, file.path.c_str());
            file.readFailed = true;
        }
        const uint64_t pageCount = (file.fileSize + m_PageSize - 1) / m_PageSize;
        const bool last = file.completedCount == pageCount;
        // The callback may give the page back (and the file record may go) at once: take what is
        // still needed first.
        FileStreamCallback* callback = file.callback;
        void* userData = file.userData;
        const bool failed = file.readFailed;
        callback(kFileStreamEventPage, userData, page);
        if (last)
            callback(failed ? kFileStreamEventError : kFileStreamEventComplete, userData, nullptr);
    }
}
