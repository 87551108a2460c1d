#pragma once
// The managed runtime for tests: bound once per process, started on demand (a test that stops it
// leaves the next one to start it again), with helpers that make managed classes in code.
#include <cstdlib>

#include <gtest/gtest.h>

#include "Platform/Natrun/NatrunBuilder.h"
#include "Runtime/Scripting/NatrunBinding.h"
#include "Runtime/Scripting/NatrunStartup.h"

// The folder the runtime opens script assemblies from: the test's data folder when the environment
// names one (OXLEN_NATRUN_DATA_FOLDER), else the working directory.
inline core::string NatrunTestDataFolder()
{
    const char* folder = getenv("OXLEN_NATRUN_DATA_FOLDER");
    return core::string(folder != nullptr ? folder : "");
}

// Binds and starts the runtime unless it runs; true when it does.
inline bool EnsureNatrunRunning()
{
    if (!IsNatrunBound() && !LoadNatrun(core::string()))
        return false;
    if (NatrunBinding::natrun_domain_get() != nullptr)
        return true;
    const char* arguments[] = {""};
    return InitializeNatrunFromMain(core::string(), NatrunTestDataFolder(), 1, arguments, false);
}

// Helpers of the fixtures that make managed classes in code.
struct NatrunTestClasses
{
    static NatrunClass* CorlibClass(const char* nameSpace, const char* name)
    {
        return NatrunBinding::natrun_class_from_name(NatrunBinding::natrun_get_corlib(), nameSpace, name);
    }
    static const NatrunType* CorlibType(const char* name)
    {
        return NatrunBinding::natrun_class_get_type(CorlibClass("System", name));
    }
    // An image of its own for each test, named after it.
    static NatrunImage* TestImage()
    {
        return natrunbuild_image_new(::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
};

class NatrunTest : public ::testing::Test, protected NatrunTestClasses
{
protected:
    void SetUp() override { ASSERT_TRUE(EnsureNatrunRunning()); }
};
