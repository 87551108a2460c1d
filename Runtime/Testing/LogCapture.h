#pragma once
// Captures the engine's console output for its lifetime instead of printing it, so that tests assert
// exact log texts. Errors, assertions and exceptions that were not declared with Expect() fail the
// current test when the capture ends, and so does a declared expectation that nothing matched.
//
//     LogCapture log;
//     log.Expect(LogType_Error, "File not found");
//     RunCodeThatFails();
//     EXPECT_EQ(log.Count(LogType_Warning), 0u);
//
// Captures nest: the innermost one records. Threads that log into a capture must be joined before it
// ends.
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "Runtime/Logging/LogTypes.h"

class LogCapture
{
public:
    // One console output: the handler type (for log messages, the console printer's type) and the
    // fully formatted text.
    struct Entry
    {
        LogType type;
        std::string text;
    };

    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Declares that entries of the type whose text contains `substring` are expected; at least one
    // must arrive before the capture ends.
    void Expect(LogType type, const std::string& substring);

    std::vector<Entry> Entries() const;
    // The texts of the entries of one type, in order.
    std::vector<std::string> Texts(LogType type) const;
    size_t Count(LogType type) const;
    bool Contains(LogType type, const std::string& substring) const;
    // Forgets the entries recorded so far (expectations stay).
    void Clear();

private:
    struct Expectation
    {
        LogType type;
        std::string substring;
        bool met;
    };

    static bool Record(LogType type, const char* format, va_list args);
    void ReportUnexpected();

    mutable std::mutex m_Mutex;
    std::vector<Entry> m_Entries;
    std::vector<Expectation> m_Expectations;
    std::vector<Entry> m_Unexpected;
    LogEntryHandler m_PreviousHandler;
    LogCapture* m_PreviousCapture;
};
