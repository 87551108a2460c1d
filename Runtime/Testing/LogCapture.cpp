#include "Runtime/Testing/LogCapture.h"

#include <atomic>
#include <cstdio>

#include <gtest/gtest.h>

#include "Runtime/Logging/ConsoleOutput.h"

namespace
{
std::atomic<LogCapture*> s_ActiveCapture{nullptr};

bool IsErrorType(LogType type)
{
    return type == LogType_Error || type == LogType_Assert || type == LogType_Exception;
}

std::string Format(const char* format, va_list args)
{
    va_list sizing;
    va_copy(sizing, args);
    const int length = vsnprintf(nullptr, 0, format, sizing);
    va_end(sizing);
    if (length <= 0)
        return std::string();
    std::string text(static_cast<size_t>(length), '\0');
    vsnprintf(text.data(), text.size() + 1, format, args);
    return text;
}
} // namespace

LogCapture::LogCapture() : m_PreviousHandler(GetLogEntryHandler()), m_PreviousCapture(s_ActiveCapture.load())
{
    s_ActiveCapture.store(this);
    SetLogEntryHandler(Record);
}

LogCapture::~LogCapture()
{
    SetLogEntryHandler(m_PreviousHandler);
    s_ActiveCapture.store(m_PreviousCapture);
    ReportUnexpected();
}

bool LogCapture::Record(LogType type, const char* format, va_list args)
{
    LogCapture* capture = s_ActiveCapture.load();
    if (capture == nullptr)
        return true;

    Entry entry{type, Format(format, args)};
    std::lock_guard<std::mutex> lock(capture->m_Mutex);
    bool expected = false;
    for (Expectation& expectation : capture->m_Expectations)
    {
        if (expectation.type == type && entry.text.find(expectation.substring) != std::string::npos)
        {
            expectation.met = true;
            expected = true;
        }
    }
    if (!expected && IsErrorType(type))
        capture->m_Unexpected.push_back(entry);
    capture->m_Entries.push_back(std::move(entry));
    return false;
}

void LogCapture::ReportUnexpected()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    for (const Entry& entry : m_Unexpected)
        ADD_FAILURE() << "Unexpected " << LogTypeToString(entry.type) << " logged: " << entry.text;
    for (const Expectation& expectation : m_Expectations)
    {
        if (!expectation.met)
            ADD_FAILURE() << "Expected " << LogTypeToString(expectation.type) << " containing \""
                          << expectation.substring << "\" was not logged";
    }
}

void LogCapture::Expect(LogType type, const std::string& substring)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Expectations.push_back({type, substring, false});
}

std::vector<LogCapture::Entry> LogCapture::Entries() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Entries;
}

std::vector<std::string> LogCapture::Texts(LogType type) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::vector<std::string> texts;
    for (const Entry& entry : m_Entries)
    {
        if (entry.type == type)
            texts.push_back(entry.text);
    }
    return texts;
}

size_t LogCapture::Count(LogType type) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    size_t count = 0;
    for (const Entry& entry : m_Entries)
        count += entry.type == type ? 1 : 0;
    return count;
}

bool LogCapture::Contains(LogType type, const std::string& substring) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    for (const Entry& entry : m_Entries)
    {
        if (entry.type == type && entry.text.find(substring) != std::string::npos)
            return true;
    }
    return false;
}

void LogCapture::Clear()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Entries.clear();
}
