#pragma once
// RuntimeStatic<T, Labelled>: one global instance of T that the static constructors do not build.
// It is built on first use or at the registered initialisation (order 0), whichever comes first,
// and destroyed at the registered clean-up. The instance lives in a block of its own label and,
// when the static is named, in an allocation root of its own, so memory reports charge it and
// everything its constructor allocates to the static. Construction is thread-safe; destruction
// is not synchronised with users (it runs at engine shutdown).
#include <atomic>
#include <cstddef>
#include <new>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Threads/ReadWriteSpinLock.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace StaticInitializeInternal
{
// Placement-constructs T in `memory`, passing the label when T's constructor takes it.
template <typename T, bool Labelled>
void* ConstructType(void* memory, const MemLabelId& label)
{
    if constexpr (Labelled)
        return new (memory) T(label);
    else
        return new (memory) T();
}
} // namespace StaticInitializeInternal

class RuntimeStaticBase
{
public:
    static constexpr size_t kMaxNameLength = 31;

    RuntimeStaticBase(const RuntimeStaticBase&) = delete;
    RuntimeStaticBase& operator=(const RuntimeStaticBase&) = delete;

    bool IsInitialized() const { return m_Instance.load(std::memory_order_acquire) != nullptr; }
    const MemLabelId& GetMemLabel() const { return m_Label; }
    const char* GetAreaName() const { return m_AreaName; }
    const char* GetObjectName() const { return m_ObjectName; }

protected:
    using ConstructFunction = void* (*)(void* memory, const MemLabelId& label);

    // Allocates nothing: runs among the static constructors at load time.
    RuntimeStaticBase(MemLabelIdentifier label, size_t alignment, const char* areaName, const char* objectName,
                      RegisterRuntimeInitializeAndCleanup::CallbackFunction initialize,
                      RegisterRuntimeInitializeAndCleanup::CallbackFunction cleanup);
    // The registration record unlinks itself; the instance is left to the clean-up run.
    ~RuntimeStaticBase() = default;

    // Copies both names, each truncated to 31 characters; null counts as empty.
    void Setup(const char* areaName, const char* objectName);
    // Builds the instance unless it exists; concurrent callers wait and build nothing.
    void InitializeImpl(size_t size, ConstructFunction construct);
    // Frees the instance's block after the caller ran its destructor, and drops the root.
    void ReleaseInstance(void* instance);

    void* Instance() const { return m_Instance.load(std::memory_order_acquire); }

private:
    std::atomic<void*> m_Instance;
    MemLabelId m_Label;
    size_t m_Alignment;
    char m_AreaName[kMaxNameLength + 1];
    char m_ObjectName[kMaxNameLength + 1];
    RegisterRuntimeInitializeAndCleanup m_Registration;
    ReadWriteSpinLock m_Lock;
};

template <typename T, bool Labelled = false>
class RuntimeStatic : public RuntimeStaticBase
{
public:
    // An empty or null area name gives the instance no allocation root of its own.
    explicit RuntimeStatic(MemLabelIdentifier label, size_t alignment = kDefaultMemoryAlignment,
                           const char* areaName = nullptr, const char* objectName = nullptr)
        : RuntimeStaticBase(label, alignment, areaName, objectName, &StaticInitialize, &StaticDestroy)
    {
    }

    T* operator->() { return &Get(); }
    T& operator*() { return Get(); }
    T& Get()
    {
        void* instance = Instance();
        if (instance == nullptr)
        {
            InitializeImpl(sizeof(T), &StaticInitializeInternal::ConstructType<T, Labelled>);
            instance = Instance();
        }
        return *static_cast<T*>(instance);
    }

    // A later use builds a fresh instance.
    void Destroy()
    {
        T* instance = static_cast<T*>(Instance());
        if (instance != nullptr)
            instance->~T();
        ReleaseInstance(instance);
    }

    static void StaticInitialize(void* self)
    {
        static_cast<RuntimeStatic*>(self)->InitializeImpl(sizeof(T),
                                                          &StaticInitializeInternal::ConstructType<T, Labelled>);
    }
    static void StaticDestroy(void* self) { static_cast<RuntimeStatic*>(self)->Destroy(); }
};
