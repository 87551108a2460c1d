#pragma once
// EndOfFrameCallbacks: work run once at the end of a frame (the step TriggerEndOfFrameCallbacks).
// Two lock-free queues alternate: one holds this frame's callbacks, the other the next frame's.
// Enqueue is safe from any thread; a producer racing with the flip may land in either queue.
// DequeAll runs on the main thread. The queues never own the callback objects.
#include <atomic>

class AtomicQueue;

class EndOfFrameCallback
{
public:
    virtual void Invoke() = 0;

protected:
    ~EndOfFrameCallback() = default;
};

class EndOfFrameCallbacks
{
public:
    EndOfFrameCallbacks();
    // Drains both queues, so every callback still queued runs.
    ~EndOfFrameCallbacks();
    EndOfFrameCallbacks(const EndOfFrameCallbacks&) = delete;
    EndOfFrameCallbacks& operator=(const EndOfFrameCallbacks&) = delete;

    static EndOfFrameCallbacks& Get();

    static void Enqueue(EndOfFrameCallback* callback, bool nextFrame);
    // Runs the current queue, including callbacks it gains while draining, then flips.
    static void DequeAll();

private:
    void Push(EndOfFrameCallback* callback, bool nextFrame);
    void Drain();

    // Read without a lock by producers; only DequeAll flips it.
    std::atomic<int> m_Current{0};
    AtomicQueue* m_Queues[2];
};
