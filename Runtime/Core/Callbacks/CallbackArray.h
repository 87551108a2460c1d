#pragma once
// Callback arrays: the engine's observer lists. An array holds up to kMaxCallback plain functions,
// each optionally paired with a user-data pointer, inline (nothing is allocated, and a zero-filled
// array is a valid empty one) and calls them in registration order.
//
// Changing an array while it is being invoked is allowed from inside its callbacks: a removed entry
// is only cleared and the array is compacted when the invocation ends; an added entry is called in
// the same invocation. The arrays take no lock: registration, removal and invocation of one array
// must not run concurrently.
#include <cstdint>

#include "Runtime/Logging/Assert.h"

// Logs the fatal error of a registration on a full array.
void ReportCallbackArrayFull();

// One registered callback. F is the plain function type, FUD the same function type with a leading
// user-data parameter.
template <typename F, typename FUD>
struct CallbackInfoBase
{
    // The one pointer that names a callback of either kind; Unregister and IsRegistered match it.
    class FunctionPointers
    {
    public:
        constexpr FunctionPointers() = default;
        FunctionPointers(F* function) : m_Function(reinterpret_cast<Generic>(function)) {}
        FunctionPointers(FUD* function) : m_Function(reinterpret_cast<Generic>(function)) {}

        bool IsNull() const { return m_Function == nullptr; }
        F* Plain() const { return reinterpret_cast<F*>(m_Function); }
        FUD* WithUserData() const { return reinterpret_cast<FUD*>(m_Function); }
        bool operator==(const FunctionPointers& other) const { return m_Function == other.m_Function; }

    private:
        // Function pointers convert to each other and back without loss.
        using Generic = void (*)();
        Generic m_Function = nullptr;
    };

    FunctionPointers function;
    const void* userData = nullptr;
    bool usesUserData = false;
};

template <typename F, typename FUD>
class CallbackArrayBase
{
public:
    using CallbackInfo = CallbackInfoBase<F, FUD>;
    using FunctionPointers = typename CallbackInfo::FunctionPointers;

    static constexpr uint32_t kMaxCallback = 128;

    constexpr CallbackArrayBase() = default;

    // Exactly one of the two functions is given (the plain one is taken when both are). A registration beyond
    // kMaxCallback is a fatal error and is not stored. Duplicates are not detected: each registration is called once.
    void Register(F* function, FUD* functionWithUserData = nullptr, const void* userData = nullptr)
    {
        // A null entry would hold a slot that nothing can remove.
        AssertMsg(function != nullptr || functionWithUserData != nullptr, "Registering a null callback");
        if (function == nullptr && functionWithUserData == nullptr)
            return;
        if (m_Count == kMaxCallback)
        {
            ReportCallbackArrayFull();
            return;
        }
        CallbackInfo& entry = m_Entries[m_Count];
        if (function != nullptr)
            entry.function = FunctionPointers(function);
        else
            entry.function = FunctionPointers(functionWithUserData);
        entry.userData = userData;
        entry.usesUserData = function == nullptr;
        ++m_Count;
    }

    // Removes the first entry with this function and user data; does nothing without one.
    void Unregister(const FunctionPointers& function, const void* userData = nullptr)
    {
        for (uint32_t i = 0; i < m_Count; ++i)
        {
            if (!(m_Entries[i].function == function) || m_Entries[i].userData != userData)
                continue;
            m_Entries[i] = CallbackInfo();
            if (m_Invoking == this)
                m_NeedsCompaction = true;
            else
                MoveFoward(i);
            return;
        }
    }

    uint32_t GetNumRegistered() const { return m_Count; }

    bool IsRegistered(const FunctionPointers& function, const void* userData = nullptr) const
    {
        for (uint32_t i = 0; i < m_Count; ++i)
        {
            if (m_Entries[i].function == function && m_Entries[i].userData == userData)
                return true;
        }
        return false;
    }

protected:
    // Calls `call(entry)` for every occupied entry in order, until one returns true; the count is read
    // again before each step, so entries added meanwhile are called too. Returns whether a call
    // returned true.
    template <typename Call>
    bool InvokeEntries(Call call)
    {
        m_Invoking = this;
        bool stopped = false;
        for (uint32_t i = 0; i < m_Count; ++i)
        {
            const CallbackInfo entry = m_Entries[i];
            if (entry.function.IsNull())
                continue;
            if (call(entry))
            {
                stopped = true;
                break;
            }
        }
        CleanupAfterInvoke();
        m_Invoking = nullptr;
        return stopped;
    }

    // Removes the entries cleared during the invocation.
    void CleanupAfterInvoke()
    {
        if (!m_NeedsCompaction)
            return;
        for (uint32_t i = 0; i < m_Count;)
        {
            if (m_Entries[i].function.IsNull())
                MoveFoward(i);
            else
                ++i;
        }
        m_NeedsCompaction = false;
    }

    // Removes entry `index`: the later entries move one place forward, keeping their order.
    void MoveFoward(uint32_t index)
    {
        for (uint32_t i = index; i + 1 < m_Count; ++i)
            m_Entries[i] = m_Entries[i + 1];
        --m_Count;
        m_Entries[m_Count] = CallbackInfo();
    }

private:
    CallbackInfo m_Entries[kMaxCallback] = {};
    uint32_t m_Count = 0;
    // Designates this array while one of its invocations runs.
    const void* m_Invoking = nullptr;
    bool m_NeedsCompaction = false;
};

// The arrays whose callbacks return nothing and take Args.
template <typename... Args>
class CallbackArrayWithArgs : public CallbackArrayBase<void(Args...), void(const void*, Args...)>
{
    using Base = CallbackArrayBase<void(Args...), void(const void*, Args...)>;

public:
    void Invoke(Args... args)
    {
        this->InvokeEntries(
            [&](const typename Base::CallbackInfo& entry)
            {
                if (entry.usesUserData)
                    entry.function.WithUserData()(entry.userData, args...);
                else
                    entry.function.Plain()(args...);
                return false;
            });
    }
};

class CallbackArray : public CallbackArrayWithArgs<>
{
};

template <typename A>
class CallbackArray1 : public CallbackArrayWithArgs<A>
{
};

template <typename A, typename B>
class CallbackArray2 : public CallbackArrayWithArgs<A, B>
{
};

template <typename A, typename B, typename C>
class CallbackArray3 : public CallbackArrayWithArgs<A, B, C>
{
};

template <typename A, typename B, typename C, typename D>
class CallbackArray4 : public CallbackArrayWithArgs<A, B, C, D>
{
};

template <typename A, typename B, typename C, typename D, typename E>
class CallbackArray5 : public CallbackArrayWithArgs<A, B, C, D, E>
{
};

// The graphics-device events handed to native plug-ins.
template <typename A>
class PluginCallbackArray1 : public CallbackArrayWithArgs<A>
{
};

// Stops at the first callback that returns true; the later ones are not called in that invocation.
class CallbackArrayReturnsAnyTrue : public CallbackArrayBase<bool(), bool(const void*)>
{
public:
    // True when a callback returned true; false for an empty array.
    bool Invoke()
    {
        return InvokeEntries(
            [](const CallbackInfo& entry)
            { return entry.usesUserData ? entry.function.WithUserData()(entry.userData) : entry.function.Plain()(); });
    }
};
