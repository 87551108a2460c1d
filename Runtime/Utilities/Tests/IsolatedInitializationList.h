#pragma once
// Lets a test run the static initialisation list over its own records only: the engine's records
// are set aside for the scope and restored afterwards. Records made in the scope must be gone
// before it ends.
#include <gtest/gtest.h>

#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

class IsolatedInitializationList
{
public:
    IsolatedInitializationList() : m_Saved(RegisterRuntimeInitializeAndCleanup::s_LastRegistered)
    {
        RegisterRuntimeInitializeAndCleanup::s_LastRegistered = nullptr;
    }
    ~IsolatedInitializationList()
    {
        EXPECT_EQ(RegisterRuntimeInitializeAndCleanup::s_LastRegistered, nullptr) << "a test record outlived its test";
        RegisterRuntimeInitializeAndCleanup::s_LastRegistered = m_Saved;
    }
    IsolatedInitializationList(const IsolatedInitializationList&) = delete;
    IsolatedInitializationList& operator=(const IsolatedInitializationList&) = delete;

private:
    RegisterRuntimeInitializeAndCleanup* m_Saved;
};
