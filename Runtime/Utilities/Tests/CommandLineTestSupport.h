#pragma once
// For tests that set the process command line: ScopedCommandLine keeps the arguments alive while it
// lives and leaves no arguments and every diagnostic switch at its default behind;
// CommandLineTest is the fixture that holds one.
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/DiagnosticSwitch.h"

class ScopedCommandLine
{
public:
    ScopedCommandLine() { Clear(); }
    ~ScopedCommandLine() { Clear(); }
    ScopedCommandLine(const ScopedCommandLine&) = delete;
    ScopedCommandLine& operator=(const ScopedCommandLine&) = delete;

    // Hands the arguments to SetupArgv; they stay valid until the next call or the end of the scope.
    void Setup(const std::vector<const char*>& arguments)
    {
        m_Arguments = arguments;
        m_Arguments.push_back(nullptr);
        SetupArgv(static_cast<int>(arguments.size()), m_Arguments.data());
    }

    const char** Arguments() { return m_Arguments.data(); }

    static void ResetAllSwitches()
    {
        for (DiagnosticSwitch* s = DiagnosticSwitch::GetFirstSwitchRef(); s != nullptr; s = s->GetNext())
            s->Reset();
    }

private:
    void Clear()
    {
        SetupArgv(0, nullptr);
        ResetAllSwitches();
        m_Arguments.clear();
    }

    std::vector<const char*> m_Arguments;
};

class CommandLineTest : public ::testing::Test
{
protected:
    void Setup(const std::vector<const char*>& arguments) { m_CommandLine.Setup(arguments); }
    const char** Arguments() { return m_CommandLine.Arguments(); }
    static void ResetAllSwitches() { ScopedCommandLine::ResetAllSwitches(); }

private:
    ScopedCommandLine m_CommandLine;
};
