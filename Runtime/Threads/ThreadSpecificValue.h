#pragma once
// A pointer-sized value of which every thread has its own copy, kept in a platform thread-local
// slot; a thread that never wrote it reads zero (null). The runtime clean-up frees the slot and
// allocates a new one, so that no thread's value survives into a later engine run.
//
//     static ThreadSpecificValue<JobBatchDispatcher*> s_Dispatcher;
//     if (s_Dispatcher == nullptr)
//         s_Dispatcher = CreateDispatcher();
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "External/platkit/Platkit_TLS.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

template <typename T>
class ThreadSpecificValue
{
    static_assert(sizeof(T) <= sizeof(uintptr_t) && std::is_trivially_copyable_v<T>, "a pointer-sized value");

public:
    ThreadSpecificValue() : m_Key(OxlenClassic::Platkit_TLS_Alloc()), m_Cleanup(nullptr, &RenewSlot, -1000000, this) {}
    ~ThreadSpecificValue() { OxlenClassic::Platkit_TLS_Free(m_Key); }
    ThreadSpecificValue(const ThreadSpecificValue&) = delete;
    ThreadSpecificValue& operator=(const ThreadSpecificValue&) = delete;

    // The calling thread's value.
    operator T() const { return FromWord(OxlenClassic::Platkit_TLS_Get(m_Key)); }
    T operator->() const requires std::is_pointer_v<T> { return *this; }
    ThreadSpecificValue& operator=(T value)
    {
        OxlenClassic::Platkit_TLS_Set(m_Key, ToWord(value));
        return *this;
    }

    // Forgets every thread's value at once. No thread may use the value meanwhile.
    void ForgetAllValues() { RenewSlot(this); }

private:
    static void RenewSlot(void* self)
    {
        ThreadSpecificValue* value = static_cast<ThreadSpecificValue*>(self);
        OxlenClassic::Platkit_TLS_Free(value->m_Key);
        value->m_Key = OxlenClassic::Platkit_TLS_Alloc();
    }

    static uintptr_t ToWord(T value)
    {
        uintptr_t word = 0;
        memcpy(&word, &value, sizeof(T));
        return word;
    }
    static T FromWord(uintptr_t word)
    {
        T value;
        memcpy(&value, &word, sizeof(T));
        return value;
    }

    OxlenClassic::Platkit_TLS_Handle m_Key;
    RegisterRuntimeInitializeAndCleanup m_Cleanup;
};
