#pragma once
// The framing layer of the capture stream. A serializer borrows a buffer, writes a block header,
// lets its owner append messages at a write cursor and, on release, closes the block with its
// length and a footer and hands the buffer on (to the dispatcher's queue for a recording thread,
// to the output for a stream's own global data).
//
// One thread writes messages. When `locked` is set another thread may flush the block at frame
// boundaries, so every message and every flush holds the spin lock; a serializer that only its
// owner ever flushes clears `locked` and writes without it. Both switches are set by other threads
// (registration, Profiler::Shutdown) while the owner writes.
//
// Every message writer follows one pattern: a LockScope; Reserve() room (which may start a new
// block); write at the cursor. A message that no buffer can hold is dropped.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Modules/Profiler/Dispatch/ProfilerProtocol.h"
#include "Runtime/Core/Containers/StringRef.h"
#include "Runtime/Threads/ReadWriteSpinLock.h"

namespace profiling
{
struct DispatchBuffer;

class BufferSerializer
{
public:
    explicit BufferSerializer(uint64_t threadId);
    virtual ~BufferSerializer() = default;
    BufferSerializer(const BufferSerializer&) = delete;
    BufferSerializer& operator=(const BufferSerializer&) = delete;

    // Releases the current block, then starts a block in a buffer with room for `needed` more
    // bytes. False, with no buffer held, when no buffer that large can be had.
    bool AcquireNewBuffer(size_t needed);
    // Closes the current block (an empty one goes back unused) and hands the buffer on.
    void ReleaseBuffer();
    // Hands on the current block when it holds data.
    void Flush();
    // One attempt at the spin lock (when locked): false while another thread holds it. With
    // `discard` the block's data is dropped and its buffer kept for reuse.
    bool TryFlush(bool discard);

    bool IsDisabled() const { return m_Disabled.load(std::memory_order_relaxed); }
    void SetDisabled(bool disabled) { m_Disabled.store(disabled, std::memory_order_relaxed); }
    bool IsLocked() const { return m_Locked.load(std::memory_order_relaxed); }
    void SetLocked(bool locked) { m_Locked.store(locked, std::memory_order_relaxed); }
    uint64_t GetThreadId() const { return m_ThreadId; }
    bool HasBuffer() const { return m_CurrentBuffer != nullptr; }
    // True while the owning thread starts a new block. Whatever that does on the way (an allocation
    // that samples, the memory-limit warning) must not record into this serializer again: its spin
    // lock is held and no block is open.
    bool IsSwitchingBuffer() const { return m_SwitchingBuffer.load(std::memory_order_relaxed); }
    size_t GetPayloadSize() const { return size_t(m_WriteCursor - m_BlockPayloadStart); }

protected:
    virtual DispatchBuffer* AcquireBuffer(size_t size) = 0;
    // Receives every finished buffer, also one released empty (used size 0).
    virtual void ReleaseBuffer(DispatchBuffer* buffer) = 0;

    // Holds the spin lock for one message or one flush when the serializer is locked. The switch is
    // read once, when the scope opens: another thread may flip it before the scope ends, and the
    // scope releases exactly what it took.
    class LockScope
    {
    public:
        enum Attempt
        {
            kWait,
            kTryOnce,
        };
        explicit LockScope(BufferSerializer& serializer, Attempt attempt = kWait);
        ~LockScope();
        LockScope(const LockScope&) = delete;
        LockScope& operator=(const LockScope&) = delete;

        // False only after kTryOnce found the lock held by another thread.
        bool Entered() const { return m_Entered; }

    private:
        // The lock this scope holds; null when it holds none.
        ReadWriteSpinLock* m_Held = nullptr;
        bool m_Entered = true;
    };

    // Room for `reservation` bytes at the cursor, starting a new block when the current one is
    // too full. False when no buffer can hold them: the caller drops its message.
    bool Reserve(size_t reservation)
    {
        if (m_WriteCursor != nullptr && reservation <= size_t(m_WriteLimit - m_WriteCursor))
            return true;
        return AcquireNewBuffer(reservation);
    }
    size_t Room() const { return size_t(m_WriteLimit - m_WriteCursor); }

    template <typename Record>
    void WriteRecord(const Record& record)
    {
        memcpy(m_WriteCursor, &record, sizeof(Record));
        m_WriteCursor += sizeof(Record);
    }
    void WriteBytes(const void* data, size_t size)
    {
        if (size != 0)
            memcpy(m_WriteCursor, data, size);
        m_WriteCursor += size;
    }
    template <typename Value>
    void WriteValue(Value value)
    {
        WriteRecord(value);
    }
    // A u32 byte length, then the bytes.
    void WriteString(core::string_ref text)
    {
        WriteValue(uint32_t(text.size()));
        WriteBytes(text.data(), text.size());
    }
    // Forgets the current buffer without closing its block; the caller disposes of it.
    DispatchBuffer* DetachBuffer();
    // Copies bytes that may continue in following blocks; false when a new block was refused.
    bool WriteSplitBytes(const uint8_t* data, size_t size);

    uint8_t* m_WriteCursor = nullptr;

private:
    std::atomic<bool> m_SwitchingBuffer{false};
    std::atomic<bool> m_Disabled{false};
    std::atomic<bool> m_Locked{true};
    ReadWriteSpinLock m_SpinLock;
    // Buffer start + capacity - 8: the footer always fits.
    uint8_t* m_WriteLimit = nullptr;
    uint8_t* m_BlockPayloadStart = nullptr;
    DispatchBuffer* m_CurrentBuffer = nullptr;
    uint64_t m_ThreadId;
    uint32_t m_BlockIndex = 0;
};
} // namespace profiling
