#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

#include <algorithm>
#include <functional>

#include "Runtime/Utilities/DynamicArray.h"

constinit RegisterRuntimeInitializeAndCleanup* RegisterRuntimeInitializeAndCleanup::s_LastRegistered = nullptr;

RegisterRuntimeInitializeAndCleanup::RegisterRuntimeInitializeAndCleanup(CallbackFunction initialize,
                                                                         CallbackFunction cleanup, int32_t order,
                                                                         void* userData)
    : m_Order(order), m_UserData(userData), m_Initialize(initialize), m_Cleanup(cleanup), m_Initialized(false),
      m_Next(s_LastRegistered), m_Prev(nullptr)
{
    if (s_LastRegistered != nullptr)
        s_LastRegistered->m_Prev = this;
    s_LastRegistered = this;
}

RegisterRuntimeInitializeAndCleanup::~RegisterRuntimeInitializeAndCleanup()
{
    if (m_Prev != nullptr)
        m_Prev->m_Next = m_Next;
    else
        s_LastRegistered = m_Next;
    if (m_Next != nullptr)
        m_Next->m_Prev = m_Prev;
}

bool RegisterRuntimeInitializeAndCleanup::Sort(const RegisterRuntimeInitializeAndCleanup* a,
                                               const RegisterRuntimeInitializeAndCleanup* b)
{
    if (a->m_Order != b->m_Order)
        return a->m_Order < b->m_Order;
    return std::less<const RegisterRuntimeInitializeAndCleanup*>()(a, b);
}

// Works on a sorted snapshot, so the order does not depend on registration order and records
// registered by a callback are not part of the run.
template <typename Visit>
void RegisterRuntimeInitializeAndCleanup::ForEachSorted(bool reverse, Visit visit)
{
    dynamic_array<RegisterRuntimeInitializeAndCleanup*> records(reverse ? SetCurrentMemoryOwner(kMemManager)
                                                                        : kMemTempAlloc);
    for (RegisterRuntimeInitializeAndCleanup* record = s_LastRegistered; record != nullptr; record = record->m_Next)
        records.push_back(record);
    std::sort(records.begin(), records.end(), Sort);
    if (reverse)
        std::for_each(records.rbegin(), records.rend(), visit);
    else
        std::for_each(records.begin(), records.end(), visit);
}

void RegisterRuntimeInitializeAndCleanup::ExecuteInitializations()
{
    ForEachSorted(false,
                  [](RegisterRuntimeInitializeAndCleanup* record)
                  {
                      if (record->m_Initialize != nullptr && !record->m_Initialized)
                          record->m_Initialize(record->m_UserData);
                      // Marked even without a function, so that its clean-up runs later.
                      record->m_Initialized = true;
                  });
}

void RegisterRuntimeInitializeAndCleanup::ExecuteCleanup()
{
    ForEachSorted(true,
                  [](RegisterRuntimeInitializeAndCleanup* record)
                  {
                      if (record->m_Cleanup != nullptr && record->m_Initialized)
                          record->m_Cleanup(record->m_UserData);
                      record->m_Initialized = false;
                  });
}
