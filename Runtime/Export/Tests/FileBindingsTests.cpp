// The internal calls of OxlenEngine.IO.File: the accessor's counters, its zero-seek switch and its
// main-thread restriction, as scripts read and set them, and their refusal off the main thread.
#include <atomic>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "Runtime/Export/Tests/ExportTestSupport.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"

namespace
{
std::string FileMember(const char* member)
{
    return std::string("OxlenEngine.IO.File::") + member;
}

struct FileCounterCall
{
    const char* member;
    std::atomic<uint64_t> FileStats::*counter;
};

const FileCounterCall kFileCounterCalls[] = {
    {"GetTotalOpenCalls", &FileStats::openCalls},         {"GetTotalCloseCalls", &FileStats::closeCalls},
    {"GetTotalReadCalls", &FileStats::readCalls},         {"GetTotalWriteCalls", &FileStats::writeCalls},
    {"GetTotalSeekCalls", &FileStats::seekCalls},         {"GetTotalZeroSeekCalls", &FileStats::zeroSeeks},
    {"GetTotalFilesOpened", &FileStats::successfulOpens}, {"GetTotalFilesClosed", &FileStats::successfulCloses},
    {"GetTotalBytesRead", &FileStats::bytesRead},         {"GetTotalBytesWritten", &FileStats::bytesWritten},
};

class FileBindingsTest : public ExportBindingsTest
{
protected:
    void TearDown() override
    {
        FileAccessor::ms_Stats.recordZeroSeeks = false;
        FileAccessor::ms_MainThreadRestrictionMode = kThreadIORestrictionNone;
        ExportBindingsTest::TearDown();
    }
};

TEST_F(FileBindingsTest, EachCounterReadsItsOwnField)
{
    uint64_t value = 1000;
    for (const FileCounterCall& call : kFileCounterCalls)
        (FileAccessor::ms_Stats.*call.counter).store(value++);
    value = 1000;
    for (const FileCounterCall& call : kFileCounterCalls)
    {
        SCOPED_TRACE(call.member);
        unsigned long long read = 0;
        EXPECT_EQ(RunScript([&] { read = InternalCall<unsigned long long()>(FileMember(call.member).c_str())(); }), "");
        EXPECT_EQ(read, value++);
    }
    FileAccessor::ms_Stats.Reset();
}

TEST_F(FileBindingsTest, TheSwitchesReadBackWhatScriptsSet)
{
    unsigned char recording = 2;
    int restriction = -1;
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      InternalCall<void(unsigned char)>(FileMember("SetRecordZeroSeeks").c_str())(1);
                      recording = InternalCall<unsigned char()>(FileMember("GetRecordZeroSeeks").c_str())();
                      InternalCall<void(int)>(FileMember("SetMainThreadFileIORestriction").c_str())(
                          kThreadIORestrictionErrorOnMainThread);
                      restriction = InternalCall<int()>(FileMember("GetMainThreadFileIORestriction").c_str())();
                  }),
              "");
    EXPECT_EQ(recording, 1);
    EXPECT_TRUE(FileAccessor::ms_Stats.recordZeroSeeks.load());
    EXPECT_EQ(restriction, kThreadIORestrictionErrorOnMainThread);
    EXPECT_EQ(FileAccessor::ms_MainThreadRestrictionMode.load(), kThreadIORestrictionErrorOnMainThread);
}

TEST_F(FileBindingsTest, EveryCallIsRefusedOffTheMainThread)
{
    std::vector<std::pair<std::string, std::function<void()>>> calls;
    for (const FileCounterCall& call : kFileCounterCalls)
        calls.emplace_back(call.member,
                           [&call] { InternalCall<unsigned long long()>(FileMember(call.member).c_str())(); });
    calls.emplace_back("SetRecordZeroSeeks",
                       [] { InternalCall<void(unsigned char)>(FileMember("SetRecordZeroSeeks").c_str())(1); });
    calls.emplace_back("GetMainThreadFileIORestriction",
                       [] { InternalCall<int()>(FileMember("GetMainThreadFileIORestriction").c_str())(); });
    for (const auto& call : calls)
    {
        std::string refusal;
        std::thread(
            [&]
            {
                ScriptingThreadPtr thread = scripting_thread_attach(scripting_domain_get());
                refusal = RunScript(call.second);
                scripting_thread_detach(thread);
            })
            .join();
        EXPECT_EQ(
            refusal.rfind("OxlenEngine.OxlenException: " + call.first + " can only be called from the main thread.", 0),
            0u)
            << refusal;
    }
    EXPECT_FALSE(FileAccessor::ms_Stats.recordZeroSeeks.load());
}
} // namespace
