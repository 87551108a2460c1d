#pragma once
// WeakPtr<T>: one owner and any number of weak holders share a pointer that the owner clears when
// the object goes away. The pointer lives in a reference-counted shared block (WeakPtrSharedData);
// each WeakPtr holds one reference, and the last one to let go destroys the block and frees it under
// its label. Reference counts and the live-block counts are atomic, so a WeakPtr may be released on
// any thread; reading and clearing the pointer belong to the owner's thread.
#include <atomic>
#include <cstdint>

#include "Runtime/Allocator/MemoryMacros.h"

class WeakPtrSharedData
{
public:
    explicit WeakPtrSharedData(const MemLabelId& label);
    virtual ~WeakPtrSharedData();
    WeakPtrSharedData(const WeakPtrSharedData&) = delete;
    WeakPtrSharedData& operator=(const WeakPtrSharedData&) = delete;

    virtual void* GetRawPtr() const = 0;

    void Retain() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // Destroys and frees the block when this was the last reference.
    void Release();
    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_relaxed); }

    // Live shared blocks of every type.
    static int32_t GetGlobalCount() { return s_GlobalCountBase.load(std::memory_order_relaxed); }

private:
    static std::atomic<int32_t> s_GlobalCountBase;

    MemLabelId m_Label;
    std::atomic<int32_t> m_RefCount;
};

template <typename T>
class WeakPtr
{
public:
    class SharedData final : public WeakPtrSharedData
    {
    public:
        SharedData(T* object, const MemLabelId& label) : WeakPtrSharedData(label), m_Object(object)
        {
            s_GlobalCount.fetch_add(1, std::memory_order_relaxed);
        }
        ~SharedData() override { s_GlobalCount.fetch_sub(1, std::memory_order_relaxed); }

        void* GetRawPtr() const override { return m_Object; }
        T* Get() const { return m_Object; }
        void Clear() { m_Object = nullptr; }

        // Live shared blocks of this type.
        static int32_t GetGlobalCount() { return s_GlobalCount.load(std::memory_order_relaxed); }

    private:
        static inline std::atomic<int32_t> s_GlobalCount{0};

        T* m_Object;
    };

    WeakPtr() = default;
    // The owner's handle: a new shared block under `label`.
    WeakPtr(T* object, const MemLabelId& label) : m_Data(OXLEN_NEW(SharedData, label)(object, label)) {}
    WeakPtr(const WeakPtr& other) : m_Data(other.m_Data)
    {
        if (m_Data != nullptr)
            m_Data->Retain();
    }
    WeakPtr(WeakPtr&& other) noexcept : m_Data(other.m_Data) { other.m_Data = nullptr; }
    WeakPtr& operator=(WeakPtr other) noexcept
    {
        SharedData* previous = m_Data;
        m_Data = other.m_Data;
        other.m_Data = previous;
        return *this;
    }
    ~WeakPtr() { Reset(); }

    // The object, or null once the owner cleared it (or for an empty WeakPtr).
    T* Get() const { return m_Data != nullptr ? m_Data->Get() : nullptr; }
    // For the owner: every holder sees null from now on.
    void ClearTarget()
    {
        if (m_Data != nullptr)
            m_Data->Clear();
    }
    // Lets go of this holder's reference.
    void Reset()
    {
        if (m_Data != nullptr)
            m_Data->Release();
        m_Data = nullptr;
    }
    SharedData* GetSharedData() const { return m_Data; }

private:
    SharedData* m_Data = nullptr;
};
