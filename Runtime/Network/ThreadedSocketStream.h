#pragma once
// A buffered socket stream whose rings are pumped by two threads of its own: "OxlenSocketReader"
// fills the receive ring, "OxlenSocketWriter" empties the send ring. The owner's thread only
// queues and takes bytes; Poll has nothing to do. When there is nothing to move the threads wait
// on semaphores (send data queued, receive space freed) and otherwise on the socket, 10 ms at a
// time, so they notice a shutdown within one wait.
#include <cstdint>

#include "Runtime/Network/BufferedSocketStream.h"
#include "Runtime/Threads/CappedSemaphore.h"
#include "Runtime/Threads/Thread.h"

class ThreadedSocketStream : public BufferedSocketStream
{
public:
    // The threads start only when the descriptor is connected.
    ThreadedSocketStream(int descriptor, uint32_t sendBufferMaxSize, uint32_t recvBufferMaxSize,
                         const MemLabelId& label);
    // Terminates, then waits for both threads.
    ~ThreadedSocketStream() override;

    long Send(const void* data, uint32_t length) override;
    long Recv(void* buffer, uint32_t size) override;
    void ReadPtrUpdate_RecvBuffer(const void* pointer, uint32_t length) override;
    bool SendAll(const void* data, uint32_t length, int timeoutMs) override;
    bool RecvAll(void* buffer, uint32_t length, int timeoutMs) override;
    bool Poll(int mode, int timeoutMs) override { return IsConnected(); }
    void Terminate() override;

private:
    static void* ReaderLoop(void* stream);
    static void* WriterLoop(void* stream);

    CappedSemaphore m_SendDataSemaphore{1};
    CappedSemaphore m_RecvSpaceSemaphore{1};
    Thread m_Reader;
    Thread m_Writer;
};
