#pragma once
// A list of {function, user data} listeners under a recursive mutex: a listener may create
// categories or markers (and so take the mutex again) on the same thread.
#include <cstddef>

#include "Runtime/Allocator/MemLabel.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/DynamicArray.h"

namespace profiling
{
template <typename Function>
class ProfilerCallbackHolder
{
public:
    struct Entry
    {
        Function function;
        void* userData;
    };

    explicit ProfilerCallbackHolder(const MemLabelId& label) : m_Callbacks(label) {}

    Mutex& GetMutex() { return m_Mutex; }

    // The caller holds the mutex for the four calls below.
    bool IsEmpty() const { return m_Callbacks.empty(); }
    void Add(Function function, void* userData) { m_Callbacks.push_back(Entry{function, userData}); }
    // Removes the first equal entry, keeping the order of the rest; an absent entry is ignored.
    void Remove(Function function, void* userData)
    {
        for (size_t i = 0; i < m_Callbacks.size(); ++i)
        {
            if (m_Callbacks[i].function == function && m_Callbacks[i].userData == userData)
            {
                m_Callbacks.erase(m_Callbacks.begin() + i);
                return;
            }
        }
    }
    // Calls every listener in registration order; a listener may add more meanwhile.
    template <typename... Args>
    void Invoke(Args... args)
    {
        for (size_t i = 0; i < m_Callbacks.size(); ++i)
        {
            const Entry entry = m_Callbacks[i];
            entry.function(args..., entry.userData);
        }
    }

private:
    Mutex m_Mutex;
    dynamic_array<Entry> m_Callbacks;
};
} // namespace profiling
