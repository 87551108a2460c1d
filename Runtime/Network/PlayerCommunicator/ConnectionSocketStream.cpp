#include "Runtime/Network/PlayerCommunicator/ConnectionSocketStream.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Network/ThreadedSocketStream.h"

GeneralConnection::ConnectionSocketStream::ConnectionSocketStream(int descriptor, const MemLabelId& label)
    : m_Label(label), m_Stream(OXLEN_NEW(ThreadedSocketStream, label)(descriptor, kRingMaxSize, kRingMaxSize, label))
{
}

GeneralConnection::ConnectionSocketStream::~ConnectionSocketStream()
{
    OXLEN_DELETE(m_Stream, m_Label);
}

long GeneralConnection::ConnectionSocketStream::Send(const void* data, uint32_t length)
{
    return m_Stream->Send(data, length);
}

long GeneralConnection::ConnectionSocketStream::Recv(void* buffer, uint32_t size)
{
    return m_Stream->Recv(buffer, size);
}

bool GeneralConnection::ConnectionSocketStream::IsConnected() const
{
    return m_Stream->IsConnected();
}

int GeneralConnection::ConnectionSocketStream::GetError() const
{
    return Socket::GetError();
}

bool GeneralConnection::ConnectionSocketStream::IsArtificiallyConnected() const
{
    return m_Stream->IsArtificiallyConnected();
}

bool GeneralConnection::ConnectionSocketStream::WouldBlockError()
{
    return m_Stream->WouldBlockError();
}

bool GeneralConnection::ConnectionSocketStream::InterruptedError()
{
    return m_Stream->InterruptedError();
}

bool GeneralConnection::ConnectionSocketStream::Shutdown()
{
    return m_Stream->Shutdown();
}

bool GeneralConnection::ConnectionSocketStream::IsRecvBufferEmpty() const
{
    return m_Stream->IsRecvBufferEmpty();
}

bool GeneralConnection::ConnectionSocketStream::IsSendBufferEmpty() const
{
    return m_Stream->IsSendBufferEmpty();
}

const void* GeneralConnection::ConnectionSocketStream::ReadPtr_RecvBuffer(uint32_t& length)
{
    return m_Stream->ReadPtr_RecvBuffer(length);
}

void GeneralConnection::ConnectionSocketStream::ReadPtrUpdate_RecvBuffer(const void* pointer, uint32_t length)
{
    m_Stream->ReadPtrUpdate_RecvBuffer(pointer, length);
}

bool GeneralConnection::ConnectionSocketStream::SendAll(const void* data, uint32_t length, int timeoutMs)
{
    return m_Stream->SendAll(data, length, timeoutMs);
}

bool GeneralConnection::ConnectionSocketStream::RecvAll(void* buffer, uint32_t length, int timeoutMs)
{
    return m_Stream->RecvAll(buffer, length, timeoutMs);
}
