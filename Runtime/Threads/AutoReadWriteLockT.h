#pragma once
// Scopes that hold the read or the write side of a reader/writer lock for a block.

template <typename TLock>
class AutoReadLockT
{
public:
    explicit AutoReadLockT(TLock& lock) : m_Lock(lock) { m_Lock.ReadLock(); }
    ~AutoReadLockT() { m_Lock.ReadUnlock(); }
    AutoReadLockT(const AutoReadLockT&) = delete;
    AutoReadLockT& operator=(const AutoReadLockT&) = delete;

private:
    TLock& m_Lock;
};

template <typename TLock>
class AutoWriteLockT
{
public:
    explicit AutoWriteLockT(TLock& lock) : m_Lock(lock) { m_Lock.WriteLock(); }
    ~AutoWriteLockT() { m_Lock.WriteUnlock(); }
    AutoWriteLockT(const AutoWriteLockT&) = delete;
    AutoWriteLockT& operator=(const AutoWriteLockT&) = delete;

private:
    TLock& m_Lock;
};
