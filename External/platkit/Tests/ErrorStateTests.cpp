#include <cerrno>
#include <cstring>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "External/platkit/Platkit_ErrorState.h"
#include "External/platkit/Platkit_ErrorStateReport.h"

using namespace OxlenClassic;

namespace
{
constexpr auto kBrief = Platkit_ErrorState_ExplainVerbosity::ErrorType;
constexpr auto kDetailed = Platkit_ErrorState_ExplainVerbosity::ErrorType_SourceLocation_Explanation;

std::string ExplainWith(const Platkit_ErrorState& state, Platkit_ErrorState_ExplainVerbosity verbosity)
{
    char buffer[4096];
    const uint32_t needed = Platkit_ErrorState_Explain(&state, buffer, sizeof(buffer), verbosity);
    EXPECT_EQ(needed, strlen(buffer) + 1);
    return buffer;
}

Platkit_ErrorState ErrnoState(Platkit_ErrorCode code, int errorNumber)
{
    Platkit_ErrorState state = {};
    Platkit_ErrorState_RaiseErrno(&state, code, errorNumber);
    return state;
}

Platkit_ErrorState WithSource(Platkit_ErrorCode code)
{
    Platkit_ErrorState state = {};
    state.code = code;
    state.sourceFile = "Socket.cpp";
    state.function = "Bind";
    state.line = 42;
    return state;
}

struct ExplainCase
{
    const char* name;
    Platkit_ErrorState state;
    Platkit_ErrorState_ExplainVerbosity verbosity;
    std::string expected;
};

void PrintTo(const ExplainCase& param, std::ostream* stream)
{
    *stream << param.name;
}

class ErrorStateExplain : public testing::TestWithParam<ExplainCase>
{
};

TEST_P(ErrorStateExplain, WritesExpectedText)
{
    EXPECT_EQ(ExplainWith(GetParam().state, GetParam().verbosity), GetParam().expected);
}

Platkit_ErrorState ArgumentCheckFailure()
{
    Platkit_ErrorState state = {};
    Platkit_ErrorState_RaiseInvalidArgument(&state);
    return state;
}

Platkit_ErrorState UnknownCode()
{
    Platkit_ErrorState state = {};
    state.code = static_cast<Platkit_ErrorCode>(0x01000042);
    return state;
}

const std::string kNoSuchFile = strerror(ENOENT);

INSTANTIATE_TEST_SUITE_P(
    Cases, ErrorStateExplain,
    testing::Values(ExplainCase{"ZeroFilled", {}, kBrief, "Success (0x00000000)"},
                    ExplainCase{"ZeroFilledDetailed", {}, kDetailed, "Success (0x00000000)"},
                    ExplainCase{"ArgumentCheck", ArgumentCheckFailure(), kBrief,
                                "Invalid argument (0x01000003) <argument name stripped>"},
                    ExplainCase{"UnknownCode", UnknownCode(), kBrief, " (0x01000042)"},
                    ExplainCase{"UnexpectedError", ErrnoState(Platkit_ErrorCode::UnexpectedError, 0), kBrief,
                                "Unexpected error (0xffffffff) (errno:0x00000000)"},
                    ExplainCase{"ErrnoBrief", ErrnoState(Platkit_ErrorCode::InvalidPathname, ENOENT), kBrief,
                                "Invalid pathname (0x05000000) (errno:0x00000002)"},
                    ExplainCase{"ErrnoDetailed", ErrnoState(Platkit_ErrorCode::InvalidPathname, ENOENT), kDetailed,
                                "Invalid pathname (0x05000000) - " + kNoSuchFile + " (errno:0x00000002)"},
                    ExplainCase{"SourceOnlyWhenDetailed", WithSource(Platkit_ErrorCode::AddressInUse), kBrief,
                                "Address in use (0x04000001)"},
                    ExplainCase{"SourceDetailed", WithSource(Platkit_ErrorCode::AddressInUse), kDetailed,
                                "Socket.cpp(42):Bind: Address in use (0x04000001)"},
                    ExplainCase{"NoSourceForSuccess", WithSource(Platkit_ErrorCode::Success), kDetailed,
                                "Success (0x00000000)"},
                    ExplainCase{"LongestText", ErrnoState(Platkit_ErrorCode::FailedToOpenDynamicLibrary, 0), kBrief,
                                "Failed to open the requested dynamic library (0x06000000) (errno:0x00000000)"}),
    [](const testing::TestParamInfo<ExplainCase>& info) { return info.param.name; });

TEST(ErrorState, ExplainOfZeroFilledStateNeeds21Characters)
{
    const Platkit_ErrorState state = {};
    EXPECT_EQ(Platkit_ErrorState_Explain(&state, nullptr, 0, kBrief), 21u);
}

TEST(ErrorState, ExplainCutsTextToBufferAndStillReportsFullLength)
{
    const Platkit_ErrorState state = ErrnoState(Platkit_ErrorCode::InvalidPathname, ENOENT);
    const std::string full = ExplainWith(state, kBrief);

    // Every cut point, including cuts in the middle of a piece.
    for (uint32_t length = 1; length <= full.size() + 1; ++length)
    {
        std::vector<char> buffer(length + 4, 'x');
        EXPECT_EQ(Platkit_ErrorState_Explain(&state, buffer.data(), length, kBrief), full.size() + 1);
        EXPECT_EQ(std::string(buffer.data()), full.substr(0, length - 1)) << "length " << length;
        EXPECT_EQ(buffer[length], 'x') << "wrote past the buffer at length " << length;
    }
}

TEST(ErrorState, ExplainOfNullStateIsEmpty)
{
    char buffer[8];
    memset(buffer, 'x', sizeof(buffer));
    EXPECT_EQ(Platkit_ErrorState_Explain(nullptr, buffer, sizeof(buffer), kDetailed), 1u);
    EXPECT_EQ(std::string(buffer), "");
}

TEST(ErrorState, LaterFormattedTextReplacesEarlierOne)
{
    Platkit_ErrorState first = {};
    first.code = Platkit_ErrorCode::FailedToOpenDynamicLibrary;
    first.extraInformationType = Platkit_ErrorState_ExtraInformationType::FormattedString;
    first.extraInformation = WithFormattedString("dlerror() = %s", "first").generation;
    EXPECT_EQ(ExplainWith(first, kBrief), "Failed to open the requested dynamic library (0x06000000) dlerror() = first");

    Platkit_ErrorState second = first;
    second.extraInformation = WithFormattedString("dlerror() = %s", "second").generation;

    EXPECT_EQ(ExplainWith(first, kBrief), "Failed to open the requested dynamic library (0x06000000) <lost extra info>");
    EXPECT_EQ(ExplainWith(second, kBrief), "Failed to open the requested dynamic library (0x06000000) dlerror() = second");
}

TEST(ErrorState, FormattedTextIsCutTo2047Characters)
{
    const std::string longText(5000, 'a');
    Platkit_ErrorState state = {};
    state.extraInformationType = Platkit_ErrorState_ExtraInformationType::FormattedString;
    state.extraInformation = WithFormattedString("%s", longText.c_str()).generation;
    EXPECT_EQ(ExplainWith(state, kBrief), "Success (0x00000000) " + std::string(2047, 'a'));
}

TEST(ErrorState, ConcurrentFormattedTextsAreWholeOrReportedLost)
{
    constexpr int kThreads = 4;
    constexpr int kRounds = 2000;
    std::vector<std::thread> threads;
    std::atomic<int> bad{0};
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back(
            [t, &bad]
            {
                for (int round = 0; round < kRounds; ++round)
                {
                    Platkit_ErrorState state = {};
                    state.extraInformationType = Platkit_ErrorState_ExtraInformationType::FormattedString;
                    state.extraInformation = WithFormattedString("thread %d round %d", t, round).generation;
                    char buffer[256];
                    Platkit_ErrorState_Explain(&state, buffer, sizeof(buffer), kBrief);
                    const std::string own =
                        "Success (0x00000000) thread " + std::to_string(t) + " round " + std::to_string(round);
                    if (buffer != own && std::string(buffer) != "Success (0x00000000) <lost extra info>")
                        bad.fetch_add(1);
                }
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(bad.load(), 0);
}

TEST(ErrorState, FirstErrorIsNeverOverwritten)
{
    Platkit_ErrorState state = ErrnoState(Platkit_ErrorCode::InvalidPathname, ENOENT);
    const Platkit_ErrorState before = state;

    Platkit_ErrorState_RaiseInvalidArgument(&state);
    Platkit_ErrorState_RaiseError(&state, Platkit_ErrorCode::OutOfMemory);
    Platkit_ErrorState_RaiseErrno(&state, Platkit_ErrorCode::IOError, EIO);

    EXPECT_EQ(memcmp(&state, &before, sizeof(state)), 0);
}

bool VetoAbort(Platkit_ErrorCode code, void* userData)
{
    *static_cast<Platkit_ErrorCode*>(userData) = code;
    return true;
}

bool AllowAbort(Platkit_ErrorCode, void*)
{
    return false;
}

TEST(ProcessAbortDeathTest, AbortEndsTheProcess)
{
    EXPECT_DEATH(Platkit_Process_Abort(Platkit_ErrorCode::OutOfMemory), "");
}

TEST(ProcessAbortDeathTest, ShimmableAbortReturnsWhenShimVetoes)
{
    Platkit_ErrorCode seen = Platkit_ErrorCode::Success;
    Platkit_Process_SetAbortShim(VetoAbort, &seen);
    ShimmableAbort(Platkit_ErrorCode::OutOfSystemResources);
    Platkit_Process_SetAbortShim(nullptr, nullptr);
    EXPECT_EQ(seen, Platkit_ErrorCode::OutOfSystemResources);
}

TEST(ProcessAbortDeathTest, ShimmableAbortAbortsWithoutVeto)
{
    EXPECT_DEATH(ShimmableAbort(Platkit_ErrorCode::OutOfSystemResources), "");
    EXPECT_DEATH(
        {
            Platkit_Process_SetAbortShim(AllowAbort, nullptr);
            ShimmableAbort(Platkit_ErrorCode::OutOfSystemResources);
        },
        "");
}
} // namespace
