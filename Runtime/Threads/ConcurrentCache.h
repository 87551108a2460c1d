#pragma once
// ConcurrentCache<Key, Value>: a map for values that are expensive to create and then mostly looked
// up, from any thread. Lookups share the read side of a reader/writer lock and run in parallel;
// changes are serialised by a second lock, so a value is created at most once per key even when
// several threads ask for it together, and `create` may take long without holding readers up.
// Growing and shrinking build a new table beside the old one and swap the pointer under the write
// lock: readers never probe a table that is being rehashed, and the write lock is held only for a
// swap or a single in-place change.
//
// Value is normally a pointer; absent keys read as a value-initialised Value. A value returned by a
// lookup stays valid until it is erased or the cache is cleared; the owner decides when that is safe.
//
//     ConcurrentCache<StateDescription, DeviceState*> cache(kMemGfxDevice, 42, true);
//     DeviceState* state = cache.FindOrInsert(description, &CreateDeviceState);
#include <cstddef>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Threads/ConcurrentCacheHelpers.h"
#include "Runtime/Threads/ReadWriteLock.h"
#include "Runtime/Threads/SimpleLock.h"

namespace ConcurrentCacheHelpers
{
// Logs that a created value could not be cached (the cache has no table).
void ReportUncachedValue();
} // namespace ConcurrentCacheHelpers

template <typename Key, typename Value, typename Hash = ConcurrentCacheHelpers::GenericHash32<Key>,
          typename Equal = ConcurrentCacheHelpers::MemCmpEqualTo<Key>>
class ConcurrentCache
{
    typedef ConcurrentCacheHelpers::ConcurrentHashMap<Key, Value, Hash, Equal> Table;
    typedef ConcurrentCacheHelpers::ShrinkCachePolicy ShrinkCachePolicy;
    typedef AutoReadLockT<ReadWriteLock> AutoReadLock;
    typedef AutoWriteLockT<ReadWriteLock> AutoWriteLock;

public:
    // Without `initNow` the cache has no table until Init: lookups find nothing, insertions fail.
    ConcurrentCache(const MemLabelId& label, size_t expectedEntries, bool initNow)
    {
        if (initNow)
            Init(label, expectedEntries);
    }
    ~ConcurrentCache() { Clear(true, true); }
    ConcurrentCache(const ConcurrentCache&) = delete;
    ConcurrentCache& operator=(const ConcurrentCache&) = delete;

    // Creates the table for `expectedEntries` (its bucket count is the floor of every shrink)
    // unless there is one.
    void Init(const MemLabelId& label, size_t expectedEntries)
    {
        SimpleLock::AutoLock change(m_ChangeLock);
        AutoWriteLock write(m_TableLock);
        if (m_Table == nullptr)
            m_Table = OXLEN_NEW(Table, label)(expectedEntries, label);
    }

    Value Find(const Key& key) const
    {
        Value value{};
        TryFind(key, value);
        return value;
    }

    // The value of `key`, made by `create(key)` when absent. Several threads asking for the same
    // absent key wait for the one that creates it and all return its value.
    template <typename Create>
    Value FindOrInsert(const Key& key, Create&& create)
    {
        Value value{};
        if (TryFind(key, value))
            return value;
        SimpleLock::AutoLock change(m_ChangeLock);
        if (TryFind(key, value))
            return value;
        value = create(key);
        if (!SetValueHelper(key, value))
            ConcurrentCacheHelpers::ReportUncachedValue();
        return value;
    }

    // Inserts when absent; true when the cache has a table and the key is present afterwards.
    bool Insert(const Key& key, const Value& value)
    {
        Value existing{};
        if (TryFind(key, existing))
            return true;
        SimpleLock::AutoLock change(m_ChangeLock);
        if (TryFind(key, existing))
            return true;
        return SetValueHelper(key, value);
    }

    // True when the key was present.
    bool Erase(const Key& key, ShrinkCachePolicy policy = ConcurrentCacheHelpers::kShrinkPolicyNever)
    {
        SimpleLock::AutoLock change(m_ChangeLock);
        if (m_Table == nullptr)
            return false;
        bool erased;
        {
            AutoWriteLock write(m_TableLock);
            erased = m_Table->erase(key) != 0;
        }
        if (erased)
            ShrinkHelper(policy);
        return erased;
    }

    // Removes every entry whose key satisfies `predicate`, calling `destroy(value)` first; returns
    // how many were removed.
    template <typename Predicate, typename Destroy>
    size_t EraseIf(Predicate&& predicate, Destroy&& destroy,
                   ShrinkCachePolicy policy = ConcurrentCacheHelpers::kShrinkPolicyNever)
    {
        SimpleLock::AutoLock change(m_ChangeLock);
        if (m_Table == nullptr)
            return 0;
        size_t removed = 0;
        for (auto it = m_Table->begin(); it != m_Table->end();)
        {
            if (!predicate(it->first))
            {
                ++it;
                continue;
            }
            AutoWriteLock write(m_TableLock);
            destroy(it->second);
            it = m_Table->erase(it);
            ++removed;
        }
        if (removed != 0)
            ShrinkHelper(policy);
        return removed;
    }
    template <typename Predicate>
    size_t EraseIf(Predicate&& predicate, ShrinkCachePolicy policy = ConcurrentCacheHelpers::kShrinkPolicyNever)
    {
        return EraseIf(
            predicate, [](Value&) {}, policy);
    }

    void Shrink(ShrinkCachePolicy policy)
    {
        SimpleLock::AutoLock change(m_ChangeLock);
        ShrinkHelper(policy);
    }

    // Removes everything, calling `destroy(value)` on each value first. With `free` the table is
    // released (Init makes a new one); otherwise it is emptied and, with `shrink`, shrunk.
    template <typename Destroy>
    void Clear(bool free, bool shrink, Destroy&& destroy)
    {
        SimpleLock::AutoLock change(m_ChangeLock);
        {
            AutoWriteLock write(m_TableLock);
            if (m_Table == nullptr)
                return;
            for (auto& entry : *m_Table)
                destroy(entry.second);
            if (free)
            {
                DeleteTable(m_Table);
                m_Table = nullptr;
                return;
            }
            m_Table->clear();
        }
        if (shrink)
            ShrinkHelper(ConcurrentCacheHelpers::kShrinkPolicyHalfSize);
    }
    void Clear(bool free, bool shrink)
    {
        Clear(free, shrink, [](Value&) {});
    }

    size_t Size() const
    {
        AutoReadLock read(m_TableLock);
        return m_Table != nullptr ? m_Table->size() : 0;
    }
    // The number of buckets.
    size_t Count() const
    {
        AutoReadLock read(m_TableLock);
        return m_Table != nullptr ? m_Table->bucket_count() : 0;
    }
    bool IsEmpty() const { return Size() == 0; }

private:
    bool TryFind(const Key& key, Value& value) const
    {
        AutoReadLock read(m_TableLock);
        if (m_Table == nullptr)
            return false;
        auto it = m_Table->find(key);
        if (it == m_Table->end())
            return false;
        value = it->second;
        return true;
    }

    // Under the change lock, for an absent key: in place while the table has room, otherwise into a
    // larger copy built while readers still use the old table, which is swapped in.
    bool SetValueHelper(const Key& key, const Value& value)
    {
        if (m_Table == nullptr)
            return false;
        if (m_Table->HasRoomForInsertion())
        {
            AutoWriteLock write(m_TableLock);
            return m_Table->insert(key, value).first != m_Table->end();
        }
        Table* grown = OXLEN_NEW(Table, m_Table->get_memory_label())(
            *m_Table, ConcurrentCacheHelpers::BucketsFor(m_Table->size() + 1));
        const bool inserted = grown->insert(key, value).first != grown->end();
        SwapTable(grown);
        return inserted;
    }

    // Under the change lock.
    void ShrinkHelper(ShrinkCachePolicy policy)
    {
        if (m_Table == nullptr || policy == ConcurrentCacheHelpers::kShrinkPolicyNever)
            return;
        size_t target = ConcurrentCacheHelpers::ShrinkTarget(policy, m_Table->size());
        if (target < m_Table->GetMinimumCapacity())
            target = m_Table->GetMinimumCapacity();
        if (target < m_Table->bucket_count())
            SwapTable(OXLEN_NEW(Table, m_Table->get_memory_label())(*m_Table, target));
    }

    // Under the change lock: readers move to `table`; the old one is freed once none can see it.
    void SwapTable(Table* table)
    {
        Table* old;
        {
            AutoWriteLock write(m_TableLock);
            old = m_Table;
            m_Table = table;
        }
        DeleteTable(old);
    }

    static void DeleteTable(Table* table)
    {
        const MemLabelId label = table->get_memory_label();
        OXLEN_DELETE(table, label);
    }

    Table* m_Table = nullptr;
    SimpleLock m_ChangeLock;
    mutable ReadWriteLock m_TableLock;
};
