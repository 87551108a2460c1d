#include <gtest/gtest.h>

#include "Runtime/Export/Coverage/Coverage.bindings.h"
#include "Runtime/Export/Tests/ExportTestSupport.h"

namespace
{
using CoverageGetEnabledCall = unsigned char();
using CoverageSetEnabledCall = void(unsigned char);
using CoverageMethodCall = void(ScriptingBackendNativeObjectPtrOpaque*);
using CoverageMethodArrayCall = ScriptingBackendNativeArrayPtrOpaque*(ScriptingBackendNativeObjectPtrOpaque*);
using CoverageStatsCall = void(ScriptingBackendNativeObjectPtrOpaque*, void*);
using CoverageAllCall = void();
using CoverageAllArrayCall = ScriptingBackendNativeArrayPtrOpaque*();

using CoverageBindingsTest = ExportBindingsTest;

TEST_F(CoverageBindingsTest, CoverageNeverTurnsOn)
{
    unsigned char enabled = 2;
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      InternalCall<CoverageSetEnabledCall>("OxlenEngine.TestTools.Coverage::set_enabled")(1);
                      enabled = InternalCall<CoverageGetEnabledCall>("OxlenEngine.TestTools.Coverage::get_enabled")();
                  }),
              "");
    EXPECT_EQ(enabled, 0);
    EXPECT_FALSE(ScriptingCoverage::GetEnabled());
}

TEST_F(CoverageBindingsTest, EveryQueryAndResetIsNotSupported)
{
    const std::string refusal = "System.NotSupportedException: Coverage is not supported in NATRUN.";
    EXPECT_EQ(RunScript(
                  [&] {
                      InternalCall<CoverageMethodArrayCall>(
                          "OxlenEngine.TestTools.Coverage::GetSequencePointsFor_Internal")(nullptr);
                  }),
              refusal);
    EXPECT_EQ(
        RunScript([&]
                  { InternalCall<CoverageMethodCall>("OxlenEngine.TestTools.Coverage::ResetFor_Internal")(nullptr); }),
        refusal);
    char stats[64] = {};
    EXPECT_EQ(RunScript(
                  [&] {
                      InternalCall<CoverageStatsCall>("OxlenEngine.TestTools.Coverage::GetStatsFor_Internal_Injected")(
                          nullptr, stats);
                  }),
              refusal);
    EXPECT_EQ(
        RunScript(
            [&]
            { InternalCall<CoverageAllArrayCall>("OxlenEngine.TestTools.Coverage::GetStatsForAllCoveredMethods")(); }),
        refusal);
    EXPECT_EQ(RunScript([&] { InternalCall<CoverageAllCall>("OxlenEngine.TestTools.Coverage::ResetAll")(); }), refusal);
}

TEST_F(CoverageBindingsTest, DuringSerializationEveryCallIsRefusedUnderItsMemberName)
{
    ThreadAndSerializationSafeCheck::SetSerializationInProgress(true);
    const std::string refusal = RunScript(
        [&]
        {
            InternalCall<CoverageStatsCall>("OxlenEngine.TestTools.Coverage::GetStatsFor_Internal_Injected")(nullptr,
                                                                                                             nullptr);
        });
    ThreadAndSerializationSafeCheck::SetSerializationInProgress(false);
    EXPECT_EQ(refusal.rfind("OxlenEngine.OxlenException: GetStatsFor_Internal is not allowed to be called during "
                            "serialization",
                            0),
              0u)
        << refusal;
}
} // namespace
