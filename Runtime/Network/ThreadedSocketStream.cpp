#include "Runtime/Network/ThreadedSocketStream.h"

#include "Runtime/Network/NetworkTime.h"
#include "Runtime/Threads/CurrentThread.h"

namespace
{
constexpr int kThreadWaitMs = 10;
} // namespace

ThreadedSocketStream::ThreadedSocketStream(int descriptor, uint32_t sendBufferMaxSize, uint32_t recvBufferMaxSize,
                                           const MemLabelId& label)
    : BufferedSocketStream(descriptor, sendBufferMaxSize, recvBufferMaxSize, label)
{
    m_Reader.SetName("OxlenSocketReader");
    m_Writer.SetName("OxlenSocketWriter");
    if (!IsSocketConnected())
        return;
    if (!m_Reader.Run(&ReaderLoop, this, 0) || !m_Writer.Run(&WriterLoop, this, 0))
        Terminate();
}

ThreadedSocketStream::~ThreadedSocketStream()
{
    Terminate();
    m_Reader.WaitForExit(true);
    m_Writer.WaitForExit(true);
}

void* ThreadedSocketStream::ReaderLoop(void* data)
{
    ThreadedSocketStream* stream = static_cast<ThreadedSocketStream*>(data);
    while (stream->IsSocketConnected())
    {
        if (stream->IsRecvBufferFull())
        {
            stream->m_RecvSpaceSemaphore.WaitForSignal();
            continue;
        }
        switch (stream->WaitForAvailableRecvData(kThreadWaitMs))
        {
            case kWaitReady:
                stream->FillRecvbuffer();
                break;
            case kWaitError:
                stream->OnSocketError();
                break;
            case kWaitPeerClosed:
                stream->Shutdown();
                break;
            case kWaitTimedOut:
                break;
        }
    }
    return nullptr;
}

void* ThreadedSocketStream::WriterLoop(void* data)
{
    ThreadedSocketStream* stream = static_cast<ThreadedSocketStream*>(data);
    while (stream->IsSocketConnected())
    {
        if (stream->IsSendBufferEmpty())
        {
            stream->m_SendDataSemaphore.WaitForSignal();
            continue;
        }
        switch (stream->WaitForAvailableSendBuffer(kThreadWaitMs))
        {
            case kWaitReady:
                stream->FlushSendbuffer();
                break;
            case kWaitError:
                stream->OnSocketError();
                break;
            case kWaitTimedOut:
            case kWaitPeerClosed:
                break;
        }
    }
    return nullptr;
}

long ThreadedSocketStream::Send(const void* data, uint32_t length)
{
    const long queued = BufferedSocketStream::Send(data, length);
    if (queued > 0)
        m_SendDataSemaphore.Signal();
    return queued;
}

long ThreadedSocketStream::Recv(void* buffer, uint32_t size)
{
    const long taken = BufferedSocketStream::Recv(buffer, size);
    if (taken > 0)
        m_RecvSpaceSemaphore.Signal();
    return taken;
}

void ThreadedSocketStream::ReadPtrUpdate_RecvBuffer(const void* pointer, uint32_t length)
{
    BufferedSocketStream::ReadPtrUpdate_RecvBuffer(pointer, length);
    if (length != 0)
        m_RecvSpaceSemaphore.Signal();
}

void ThreadedSocketStream::Terminate()
{
    Shutdown();
    // Both threads leave their loops once they see the stream shut down.
    m_SendDataSemaphore.Signal();
    m_RecvSpaceSemaphore.Signal();
}

bool ThreadedSocketStream::SendAll(const void* data, uint32_t length, int timeoutMs)
{
    const uint64_t start = network::GetTimeNanoseconds();
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    uint32_t sent = 0;
    while (sent < length)
    {
        if (!IsConnected() || IsArtificiallyConnected() || network::IsOutOfTime(start, timeoutMs))
            return false;
        const long result = Send(bytes + sent, length - sent);
        if (result > 0)
            sent += static_cast<uint32_t>(result);
        else
            CurrentThread::Yield(); // the ring is full: give the writer the processor
    }
    return true;
}

bool ThreadedSocketStream::RecvAll(void* buffer, uint32_t length, int timeoutMs)
{
    const uint64_t start = network::GetTimeNanoseconds();
    uint8_t* bytes = static_cast<uint8_t*>(buffer);
    uint32_t received = 0;
    while (received < length)
    {
        if (!IsConnected() || network::IsOutOfTime(start, timeoutMs))
            return false;
        const long result = Recv(bytes + received, length - received);
        if (result > 0)
            received += static_cast<uint32_t>(result);
        else if (!WouldBlockError())
            return false;
        else
            CurrentThread::Yield(); // nothing received yet: give the reader the processor
    }
    return true;
}
