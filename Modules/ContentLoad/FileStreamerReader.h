#pragma once
// A cache reader over the pages of one file, so that the serialized-file reader reads objects
// straight from the file streamer's pages. Blocks are page-sized. A plain reader holds pages that
// have all arrived; a streamed reader is fed from another thread and waits for pages it does not
// have yet, dropping the pages behind it (it cannot go back). The end of the stream ends such a
// wait: the read then fails and the reader reports it through HasFailed.
//
// One reading thread; in streamed mode one other thread adds pages and ends the stream.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Modules/ContentLoad/EasyAtomicQueue.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Serialize/CacheReaderBase.h"
#include "Runtime/Threads/CappedSemaphore.h"
#include "Runtime/Utilities/DynamicArray.h"

class FileStreamerPage;

class FileStreamerReader : public CacheReaderBase
{
public:
    // `freeList` is needed only by a streamed reader.
    FileStreamerReader(const core::string& path, size_t cacheSize, bool streamed, AtomicNodeFreeList* freeList,
                       const MemLabelId& label);
    // Releases every page still held or queued.
    ~FileStreamerReader() override;
    FileStreamerReader(const FileStreamerReader&) = delete;
    FileStreamerReader& operator=(const FileStreamerReader&) = delete;

    // Reading thread: takes a reference and appends the page.
    void AddPage(FileStreamerPage* page);
    // Producer thread (streamed mode): takes a reference and queues the page for the reader.
    void AddPageStreamed(FileStreamerPage* page);
    // Producer thread: no more pages will come; a waiting reader stops waiting.
    void EndStream();
    // Reading thread: the first `count` pages are released and removed.
    void ReleasePages(size_t count);
    void ReleaseAllPages() { ReleasePages(m_Pages.size()); }
    size_t GetPageCount() const { return m_Pages.size(); }

    // Whether a read asked for bytes the pages never held.
    bool HasFailed() const { return m_Failed; }

    void DirectRead(void* data, size_t position, size_t size) override;
    void LockCacheBlock(size_t block, uint8_t** begin, uint8_t** end) override;
    void UnlockCacheBlock(size_t block) override {}
    size_t GetCacheSize() const override { return m_CacheSize; }
    core::string_ref GetPathName() const override { return m_Path; }
    size_t GetFileLength() const override { return m_FileLength; }

private:
    // Moves the queued pages to the end of the list.
    void DequeuePages();
    // Streamed mode: waits until a page is queued; false once the stream has ended without one.
    bool WaitForPages();
    void Fail(size_t position);

    size_t m_CacheSize;
    core::string m_Path;
    size_t m_FileLength = 0;
    CappedSemaphore m_Semaphore;
    dynamic_array<FileStreamerPage*> m_Pages;
    EasyAtomicQueue* m_StreamedPages = nullptr;
    MemLabelId m_Label;
    std::atomic<bool> m_StreamEnded{false};
    bool m_Streamed;
    bool m_Failed = false;
};
