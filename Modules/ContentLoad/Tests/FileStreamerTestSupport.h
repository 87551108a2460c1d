#pragma once
// Shared by the file streamer's and the content back end's tests: a job system with two workers,
// the file system and the read manager, a temporary folder, and a recorder of stream events that a
// test waits on until a file's last event has arrived.
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Modules/ContentLoad/FileStreamerSystem.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/Jobs/Tests/JobTestSupport.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/Tests/FileSystemTestSupport.h"

class ContentStreamingTest : public jobtest::JobSystemTest
{
protected:
    void SetUp() override
    {
        FileSystem::Start();
        StartJobSystem(2, 1);
        InitializeAsyncReadManager();
    }
    void TearDown() override
    {
        CleanupAsyncReadManager();
        JobSystemTest::TearDown();
        FileSystem::Shutdown();
    }

    // A file of `size` bytes whose every byte tells its offset apart within 251 bytes.
    core::string MakeFile(const char* name, size_t size)
    {
        std::string bytes(size, '\0');
        for (size_t i = 0; i < size; ++i)
            bytes[i] = char(i % 251);
        WriteRawFile(temp.Path(name), bytes);
        return core::string(temp.Path(name).c_str());
    }

    TemporaryDirectory temp;
};

// The events of one file as the streamer reported them. Pages are kept (their reference held)
// unless `releasePages` is set.
class StreamEventRecorder
{
public:
    struct Event
    {
        FileStreamEvent event;
        FileStreamerPage* page;
        uint64_t offset;
        uint32_t bytes;
    };

    explicit StreamEventRecorder(bool releasePages) : m_ReleasePages(releasePages) {}

    static void Callback(FileStreamEvent event, void* userData, FileStreamerPage* page)
    {
        StreamEventRecorder& recorder = *static_cast<StreamEventRecorder*>(userData);
        std::lock_guard<std::mutex> lock(recorder.m_Mutex);
        recorder.m_Events.push_back({event, page, page ? page->GetOffset() : 0, page ? page->GetBytesRead() : 0});
        if (page != nullptr && recorder.m_ReleasePages)
            page->Release();
        recorder.m_Changed.notify_all();
    }

    // Blocks until an event other than a page has arrived.
    std::vector<Event> WaitForEnd()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Changed.wait(lock, [&] { return !m_Events.empty() && m_Events.back().event != kFileStreamEventPage; });
        return m_Events;
    }
    // Blocks until `count` events have arrived.
    std::vector<Event> WaitForCount(size_t count)
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Changed.wait(lock, [&] { return m_Events.size() >= count; });
        return m_Events;
    }
    std::vector<Event> Events()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Events;
    }
    void ReleaseHeldPages()
    {
        for (const Event& event : Events())
        {
            if (event.page != nullptr && !m_ReleasePages)
                event.page->Release();
        }
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::vector<Event> m_Events;
    bool m_ReleasePages;
};
