#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Utilities/DiagnosticSwitchEnumImpl.h"
#include "Runtime/Utilities/DiagnosticSwitches.h"
#include "Runtime/Utilities/Tests/CommandLineTestSupport.h"

// Enumerations shaped like the engine's: a plain one and a flags one.
enum class TestProtectionMode
{
    NoProtection = 0,
    WriteProtection = 1,
    ReadWriteProtection = 2,
};

enum TestDebugTypes
{
    kTestDebugNone = 0,
    kTestDebugLogs = 1,
    kTestDebugErrors = 2,
    kTestDebugWarnings = 4,
    kTestDebugHints = 8,
    kTestDebugMemory = 256,
};

template <>
const EnumTraits::ReflectionInfo& EnumTraits::GetReflectionInfo<TestProtectionMode>()
{
    static constexpr const char* kNames[] = {"NoProtection", "WriteProtection", "ReadWriteProtection"};
    static constexpr EnumTraits::ReflectionInfo kInfo{3, kNames, nullptr, nullptr, false};
    return kInfo;
}

template <>
const EnumTraits::ReflectionInfo& EnumTraits::GetReflectionInfo<TestDebugTypes>()
{
    static constexpr const char* kNames[] = {"None", "Logs", "Errors", "Warnings", "Hints", "Memory"};
    static constexpr int32_t kValues[] = {0, 1, 2, 4, 8, 256};
    static constexpr EnumTraits::ReflectionInfo kInfo{6, kNames, kValues, nullptr, true};
    return kInfo;
}

namespace
{
DiagnosticSwitchEnumImpl<TestProtectionMode> gDiagTestProtectionMode("gDiagTestProtectionMode",
                                                                     "-diag-test-protection-mode", "Protection mode",
                                                                     "Tests", DiagnosticSwitch::kNoFlags,
                                                                     TestProtectionMode::ReadWriteProtection);
DiagnosticSwitchEnumImpl<TestDebugTypes> gDiagTestDebugTypes("gDiagTestDebugTypes", "-diag-test-debug-types",
                                                             "Debug types", "Tests",
                                                             DiagnosticSwitch::kCanChangeAtRuntime, kTestDebugNone);
DiagnosticSwitchImpl<bool> s_UnprefixedSwitch("UnprefixedName", "-diag-test-unprefixed", "", "Tests",
                                              DiagnosticSwitch::kNoFlags, false);

class DiagnosticSwitchTest : public CommandLineTest
{
};

const DiagnosticSwitch* FindByArgument(const char* argument)
{
    for (const DiagnosticSwitch* s = DiagnosticSwitch::GetFirstSwitchRef(); s != nullptr; s = s->GetNext())
    {
        if (strcmp(s->GetCommandLineArgument(), argument) == 0)
            return s;
    }
    return nullptr;
}

TEST_F(DiagnosticSwitchTest, EngineSwitchesAreListedUnderTheirNames)
{
    const struct
    {
        const DiagnosticSwitch* variable;
        const char* name;
        const char* argument;
        const char* module;
        uint32_t flags;
    } cases[] = {
        {&gDiagForceDebugAllocator, "ForceDebugAllocator", "-diag-force-debug-allocator", "Core", 0},
        {&gDiagForceSystemAllocator, "ForceSystemAllocator", "-diag-force-system-allocator", "Core", 0},
        {&gDiagJobTempMemoryLeakValidation, "JobTempMemoryLeakValidation", "-diag-job-temp-memory-leak-validation",
         "Core", 0},
        {&gDiagTempMemoryLeakValidation, "TempMemoryLeakValidation", "-diag-temp-memory-leak-validation", "Core", 0},
        {&gDiagPrintTextureLifetimeInfo, "PrintTextureLifetimeInfo", "-diag-print-texture-lifetime-info", "Core", 0},
        {&gDiagUseProfilerMarkersDuringAssetGarbageCollection, "UseProfilerMarkersDuringAssetGarbageCollection",
         "-diag-use-profiler-markers-during-asset-garbage-collection", "Core", 0},
        {&gDiagMemorySnapshotBlockSize, "MemorySnapshotBlockSize", "-diag-memory-snapshot-block-size", "Core", 0},
        {&gDiagMemorySnapshotBlockCount, "MemorySnapshotBlockCount", "-diag-memory-snapshot-block-count", "Core", 0},
        {&gDiagErrorOnMainThreadPMLocks, "ErrorOnMainThreadPMLocks", "-diag-error-on-main-thread-pm-locks", "Core", 1},
        {&gDiagContentFileDebug, "ContentFileDebug", "-diag-content-file-debug", "ContentLoad", 1},
        {&gDiagSendAnalyticsEventsImmediately, "SendAnalyticsEventsImmediately",
         "-diag-send-analytics-events-immediately", "OxlenAnalytics", 1},
        {&gDiagTextAlignment, "TextAlignment", "-diag-text-alignment", "TextRendering", 0},
        {&gDiagPrintOpenTypeLayoutTables, "PrintOpenTypeLayoutTables", "-diag-print-open-type-layout-tables",
         "TextCoreFontEngine", 1},
        {&s_UnprefixedSwitch, "UnprefixedName", "-diag-test-unprefixed", "Tests", 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.argument);
        EXPECT_EQ(FindByArgument(c.argument), c.variable);
        EXPECT_STREQ(c.variable->GetName(), c.name);
        EXPECT_STREQ(c.variable->GetOwningModule(), c.module);
        EXPECT_EQ(static_cast<uint32_t>(c.variable->GetFlags()), c.flags);
        EXPECT_FALSE(c.variable->IsModified());
    }
    EXPECT_STREQ(gDiagErrorOnMainThreadPMLocks.GetDescription(),
                 "PersistentManager mutex locks on the main thread will be treated as errors ");
}

TEST_F(DiagnosticSwitchTest, ListIsNewestFirst)
{
    // Within this file the debug-types switch was constructed after the protection-mode switch.
    EXPECT_EQ(gDiagTestDebugTypes.GetNext(), &gDiagTestProtectionMode);
    EXPECT_EQ(s_UnprefixedSwitch.GetNext(), &gDiagTestDebugTypes);
}

// The error a switch logs when it refuses a value.
std::string Refusal(const char* argument, const char* value, const char* expected, const char* used)
{
    return std::string("Diagnostic switch '") + argument + "' refused the value '" + value + "' (expected " + expected +
           "); using " + used + "\n";
}

TEST_F(DiagnosticSwitchTest, BooleanValues)
{
    const struct
    {
        const char* value;
        int fromFalse; // result when the switch was false: 0, 1, or -1 for unchanged and reported
    } cases[] = {
        {nullptr, 1},       {"yes", 1},   {"TRUE", 1},   {"On", 1}, {"1", 1},  {"1.0", 1}, {"+1", 1},
        {"no", 0},          {"False", 0}, {"OFF", 0},    {"0", 0},  {"-0", 0}, {"2", -1},  {"10", -1},
        {"4294967297", -1}, {"-1", -1},   {"maybe", -1}, {"y", -1}, {"", -1},  {"1x", -1}, {"truefalse", -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value != nullptr ? c.value : "(no value)");
        for (const bool start : {false, true})
        {
            gDiagTextAlignment.SetValue(start);
            std::vector<std::string> expected;
            LogCapture log;
            if (c.fromFalse < 0)
            {
                expected.push_back(Refusal("-diag-text-alignment", c.value, "yes, true, on, no, false, off, 1 or 0",
                                           start ? "True" : "False"));
                log.Expect(LogType_Error, expected.back());
            }
            gDiagTextAlignment.SetValueFromString(c.value);
            EXPECT_EQ(gDiagTextAlignment.GetValue(), c.fromFalse < 0 ? start : c.fromFalse == 1);
            EXPECT_EQ(log.Texts(LogType_Error), expected);
        }
    }
}

TEST_F(DiagnosticSwitchTest, BooleanSwitchFromTheCommandLine)
{
    const struct
    {
        std::vector<const char*> arguments;
        bool before;
        bool after;
    } cases[] = {
        {{"prog", "-diag-force-system-allocator"}, false, true},
        {{"prog", "-diag-force-system-allocator", "0"}, false, false},
        {{"prog", "-diag-force-system-allocator", "0"}, true, false},
        {{"prog", "-diag-force-system-allocator", "off"}, true, false},
        {{"prog", "-diag-force-system-allocator", "-other", "0"}, false, true},
        {{"prog", "-diag-force-system-allocator", "-0"}, true, false},
        // Exact match only: one dash, exact case.
        {{"prog", "--diag-force-system-allocator"}, false, false},
        {{"prog", "-Diag-Force-System-Allocator"}, false, false},
        {{"prog", "-diag-force-system"}, false, false},
        {{"prog", "-diag-force-system-allocator-x"}, false, false},
        {{"prog", "diag-force-system-allocator"}, false, false},
    };
    for (const auto& c : cases)
    {
        std::string trace;
        for (const char* argument : c.arguments)
            trace += std::string(" ") + argument;
        SCOPED_TRACE(trace + (c.before ? " (was true)" : " (was false)"));
        gDiagForceSystemAllocator.SetValue(c.before);
        Setup(c.arguments);
        EXPECT_EQ(gDiagForceSystemAllocator.GetValue(), c.after);
    }
}

TEST_F(DiagnosticSwitchTest, ValueOfOneSwitchMayBeTheNextSwitch)
{
    LogCapture log;
    log.Expect(LogType_Error, "'-diag-text-alignment' refused the value '7'");
    Setup({"-diag-force-system-allocator", "-diag-force-debug-allocator", "-diag-memory-snapshot-block-count", "7",
           "-diag-text-alignment", "7"});
    EXPECT_TRUE(gDiagForceSystemAllocator.GetValue());
    EXPECT_TRUE(gDiagForceDebugAllocator.GetValue());
    EXPECT_EQ(gDiagMemorySnapshotBlockCount.GetValue(), 7u);
    EXPECT_FALSE(gDiagTextAlignment.GetValue());
}

TEST_F(DiagnosticSwitchTest, UnsignedSwitchIsClampedIntoItsRange)
{
    const struct
    {
        std::vector<const char*> arguments;
        unsigned int value;
        bool refused;
    } cases[] = {
        {{"-diag-memory-snapshot-block-size", "1"}, 131072, false},
        {{"-diag-memory-snapshot-block-size", "2147483648"}, 1073741824, false},
        {{"-diag-memory-snapshot-block-size", "4294967295"}, 1073741824, false},
        {{"-diag-memory-snapshot-block-size", "1000000"}, 1000000, false},
        {{"-diag-memory-snapshot-block-size", " 262144 "}, 262144, false},
        {{"-diag-memory-snapshot-block-size"}, 4194304, false},
        {{"-diag-memory-snapshot-block-size", "-x"}, 4194304, false},
        {{"-diag-memory-snapshot-block-size", ""}, 4194304, false}, // an empty argument is no value
        {{"-diag-memory-snapshot-block-size", "none"}, 4194304, true},
        {{"-diag-memory-snapshot-block-size", "4294967296"}, 4194304, true},
        {{"-diag-memory-snapshot-block-size", "99999999999"}, 4194304, true},
        {{"-diag-memory-snapshot-block-size", "-1"}, 4194304, true},
        {{"-diag-memory-snapshot-block-size", "262144k"}, 4194304, true},
        {{"-diag-memory-snapshot-block-size", "0x40000"}, 4194304, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.arguments.size() > 1 ? c.arguments[1] : "(no value)");
        ResetAllSwitches();
        std::vector<std::string> expected;
        LogCapture log;
        if (c.refused)
        {
            expected.push_back(Refusal("-diag-memory-snapshot-block-size", c.arguments[1],
                                       "a whole number from 0 to 4294967295", "4194304"));
            log.Expect(LogType_Error, expected.back());
        }
        Setup(c.arguments);
        EXPECT_EQ(gDiagMemorySnapshotBlockSize.GetValue(), c.value);
        EXPECT_EQ(gDiagMemorySnapshotBlockSize.IsModified(), c.value != 4194304u);
        EXPECT_EQ(log.Texts(LogType_Error), expected);
    }
    EXPECT_EQ(gDiagMemorySnapshotBlockSize.GetMinValue(), 131072u);
    EXPECT_EQ(gDiagMemorySnapshotBlockSize.GetMaxValue(), 1073741824u);
    gDiagMemorySnapshotBlockCount.SetValue(0);
    EXPECT_EQ(gDiagMemorySnapshotBlockCount.GetValue(), 1u);
    gDiagMemorySnapshotBlockCount.Reset();
    EXPECT_EQ(gDiagMemorySnapshotBlockCount.GetValue(), 64u);
}

TEST_F(DiagnosticSwitchTest, EnumSwitchTakesAValueName)
{
    const struct
    {
        const char* value;
        TestProtectionMode result;
        bool refused;
    } cases[] = {
        {"writeprotection", TestProtectionMode::WriteProtection, false},
        {"WRITEPROTECTION", TestProtectionMode::WriteProtection, false},
        {"NoProtection", TestProtectionMode::NoProtection, false},
        {nullptr, TestProtectionMode::ReadWriteProtection, false},
        {"Write", TestProtectionMode::ReadWriteProtection, true},
        {"WriteProtection2", TestProtectionMode::ReadWriteProtection, true},
        {" WriteProtection", TestProtectionMode::ReadWriteProtection, true},
        {"1", TestProtectionMode::ReadWriteProtection, true},
        {"", TestProtectionMode::ReadWriteProtection, false}, // an empty argument is no value
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value != nullptr ? c.value : "(no value)");
        ResetAllSwitches();
        std::vector<std::string> expected;
        LogCapture log;
        if (c.refused)
        {
            expected.push_back(Refusal("-diag-test-protection-mode", c.value,
                                       "NoProtection, WriteProtection or ReadWriteProtection", "ReadWriteProtection"));
            log.Expect(LogType_Error, expected.back());
        }
        if (c.value != nullptr)
            Setup({"-diag-test-protection-mode", c.value});
        else
            Setup({"-diag-test-protection-mode"});
        EXPECT_EQ(gDiagTestProtectionMode.GetValue(), c.result);
        EXPECT_EQ(log.Texts(LogType_Error), expected);
    }
}

TEST_F(DiagnosticSwitchTest, FlagsEnumSwitchCombinesNames)
{
    const struct
    {
        const char* value;
        int32_t result;
        const char* used; // the value named in the error; null: none is logged
    } cases[] = {
        {"Logs, Errors", 3, nullptr},
        {"Logs,Errors", 3, nullptr},
        {"errors", 2, nullptr},
        {"Logs , Hints,Memory", 1 | 8 | 256, nullptr},
        {"None", 0, nullptr},
        {"Logs, Bogus, Errors", 1, "Logs"}, // a later unknown name: the first name alone
        {"Errors, Logs, Bogus", 2, "Errors"},
        {"Bogus, Logs", 0xFF, "255"}, // an unknown first name: unchanged
        {"Logs,", 1, "Logs"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value);
        gDiagTestDebugTypes.SetIntValue(0xFF);
        std::vector<std::string> expected;
        LogCapture log;
        if (c.used != nullptr)
        {
            expected.push_back(Refusal("-diag-test-debug-types", c.value,
                                       "a comma-separated list of None, Logs, Errors, Warnings, Hints or Memory",
                                       c.used));
            log.Expect(LogType_Error, expected.back());
        }
        gDiagTestDebugTypes.SetValueFromString(c.value);
        EXPECT_EQ(gDiagTestDebugTypes.GetIntValue(), c.result);
        EXPECT_EQ(log.Texts(LogType_Error), expected);
    }
}

TEST_F(DiagnosticSwitchTest, ReportSwitchState)
{
    EXPECT_STREQ(gDiagMemorySnapshotBlockCount.ReportSwitchState().c_str(),
                 "MemorySnapshotBlockCount: 64 (default 64)");
    gDiagForceSystemAllocator.SetValue(true);
    EXPECT_STREQ(gDiagForceSystemAllocator.ReportSwitchState().c_str(), "ForceSystemAllocator: True (default False)");

    gDiagTestProtectionMode.SetValue(TestProtectionMode::WriteProtection);
    EXPECT_STREQ(gDiagTestProtectionMode.ReportSwitchState().c_str(),
                 "TestProtectionMode: WriteProtection (default ReadWriteProtection)");
    EXPECT_TRUE(gDiagTestProtectionMode.IsModified());
    gDiagTestProtectionMode.Reset();
    EXPECT_FALSE(gDiagTestProtectionMode.IsModified());

    const struct
    {
        int32_t value;
        const char* text;
    } flags[] = {
        {3, "TestDebugTypes: Logs, Errors (default None)"},
        {256, "TestDebugTypes: Memory (default None)"},
        {0, "TestDebugTypes: None (default None)"},
        {1 | 16, "TestDebugTypes: 17 (default None)"},
    };
    for (const auto& c : flags)
    {
        gDiagTestDebugTypes.SetIntValue(c.value);
        EXPECT_STREQ(gDiagTestDebugTypes.ReportSwitchState().c_str(), c.text);
    }
}
} // namespace
