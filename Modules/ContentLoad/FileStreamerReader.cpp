#include "Modules/ContentLoad/FileStreamerReader.h"

#include <algorithm>
#include <cstring>

#include "Modules/ContentLoad/FileStreamerSystem.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"

FileStreamerReader::FileStreamerReader(const core::string& path, size_t cacheSize, bool streamed,
                                       AtomicNodeFreeList* freeList, const MemLabelId& label)
    : m_CacheSize(cacheSize), m_Path(path), m_Semaphore(1), m_Pages(label), m_Label(label), m_Streamed(streamed)
{
    if (streamed)
        m_StreamedPages = OXLEN_NEW(EasyAtomicQueue, label)(*freeList, label);
}

FileStreamerReader::~FileStreamerReader()
{
    if (m_StreamedPages != nullptr)
    {
        DequeuePages();
        OXLEN_DELETE(m_StreamedPages, m_Label);
    }
    ReleaseAllPages();
}

void FileStreamerReader::AddPage(FileStreamerPage* page)
{
    page->Retain();
    m_FileLength = size_t(page->GetFileSize());
    m_Pages.push_back(page);
}

void FileStreamerReader::AddPageStreamed(FileStreamerPage* page)
{
    page->Retain();
    m_StreamedPages->Enqueue(page);
    m_Semaphore.Signal();
}

void FileStreamerReader::EndStream()
{
    m_StreamEnded.store(true, std::memory_order_release);
    m_Semaphore.Signal();
}

void FileStreamerReader::DequeuePages()
{
    void* entry = nullptr;
    while (m_StreamedPages->Dequeue(entry))
    {
        FileStreamerPage* page = static_cast<FileStreamerPage*>(entry);
        m_FileLength = size_t(page->GetFileSize());
        m_Pages.push_back(page);
    }
}

bool FileStreamerReader::WaitForPages()
{
    for (;;)
    {
        // The end is read before the queue: a page queued before the end is never missed.
        const bool ended = m_StreamEnded.load(std::memory_order_acquire);
        if (!m_StreamedPages->IsEmpty())
        {
            DequeuePages();
            return true;
        }
        if (ended)
            return false;
        m_Semaphore.WaitForSignal();
    }
}

void FileStreamerReader::ReleasePages(size_t count)
{
    count = std::min(count, m_Pages.size());
    for (size_t i = 0; i < count; ++i)
        m_Pages[i]->Release();
    m_Pages.erase(m_Pages.begin(), m_Pages.begin() + count);
}

void FileStreamerReader::Fail(size_t position)
{
    if (!m_Failed)
        ErrorStringMsg("FileStreamReader reached the end of the stream before offset %zu of %s", position,
                       m_Path.c_str());
    m_Failed = true;
}

void FileStreamerReader::LockCacheBlock(size_t block, uint8_t** begin, uint8_t** end)
{
    *begin = nullptr;
    *end = nullptr;
    for (;;)
    {
        if (!m_Pages.empty())
        {
            const size_t first = size_t(m_Pages[0]->GetOffset() / m_CacheSize);
            if (block < first)
            {
                ErrorStringMsg("FileStreamReader cannot seek backwards. %s", m_Path.c_str());
                return;
            }
            const size_t index = block - first;
            if (index < m_Pages.size())
            {
                FileStreamerPage* page = m_Pages[index];
                *begin = page->GetBuffer();
                *end = page->GetBuffer() + page->GetBytesRead();
                // The page before stays: a value may straddle the two.
                if (m_Streamed && index > 1)
                    ReleasePages(index - 1);
                return;
            }
        }
        if (!m_Streamed)
        {
            ErrorStringMsg("FileStreamReader did not have block %zu cached", block);
            return;
        }
        // A block past the end of the file never arrives.
        if (m_FileLength != 0 && block * m_CacheSize >= m_FileLength)
            return;
        ReleaseAllPages();
        if (!WaitForPages())
        {
            Fail(block * m_CacheSize);
            return;
        }
    }
}

void FileStreamerReader::DirectRead(void* data, size_t position, size_t size)
{
    uint8_t* destination = static_cast<uint8_t*>(data);
    for (;;)
    {
        size_t lastUsed = m_Pages.size();
        for (size_t i = 0; i < m_Pages.size() && size > 0; ++i)
        {
            const FileStreamerPage* page = m_Pages[i];
            if (position < page->GetOffset() || position >= page->GetEnd())
                continue;
            const size_t within = size_t(position - page->GetOffset());
            const size_t count = std::min(size, size_t(page->GetBytesRead()) - within);
            memcpy(destination, page->GetBuffer() + within, count);
            destination += count;
            position += count;
            size -= count;
            lastUsed = i;
        }
        if (size == 0 && !m_Streamed)
            return;
        if (!m_Streamed)
        {
            Fail(position);
            memset(destination, 0, size);
            return;
        }
        ReleasePages(lastUsed == m_Pages.size() ? m_Pages.size() : lastUsed);
        if (size == 0)
            return;
        if (!WaitForPages())
        {
            Fail(position);
            memset(destination, 0, size);
            return;
        }
    }
}
