#include "Runtime/BaseClasses/MessageForwarder.h"

#include "Runtime/BaseClasses/MessageIdentifier.h"

MessageForwarder::MessageForwarder() : m_Callbacks(kMemBaseObject), m_ParameterTypes(kMemBaseObject) {}

void MessageForwarder::Grow(size_t count)
{
    if (count <= m_Callbacks.size())
        return;
    m_Callbacks.resize_initialized(count, nullptr);
    m_ParameterTypes.resize_initialized(count, nullptr);
}

void MessageForwarder::RegisterMessageCallback(int messageID, MessageCallback callback,
                                               const Oxlen::Type* parameterType)
{
    Grow(size_t(messageID) + 1);
    m_Callbacks[messageID] = callback;
    m_ParameterTypes[messageID] = parameterType;
}

void MessageForwarder::RegisterAllMessagesCallback(MessageCallback general, CanHandleMessageCallback canHandle)
{
    m_GeneralCallback = general;
    m_CanHandleGeneralCallback = canHandle;
}

void MessageForwarder::AddBaseMessages(const MessageForwarder& base)
{
    Grow(base.m_Callbacks.size());
    for (size_t i = 0; i < base.m_Callbacks.size(); ++i)
    {
        if (m_Callbacks[i] == nullptr && base.m_Callbacks[i] != nullptr)
        {
            m_Callbacks[i] = base.m_Callbacks[i];
            m_ParameterTypes[i] = base.m_ParameterTypes[i];
        }
    }
    if (m_GeneralCallback == nullptr)
    {
        m_GeneralCallback = base.m_GeneralCallback;
        m_CanHandleGeneralCallback = base.m_CanHandleGeneralCallback;
    }
}

MessageCallback MessageForwarder::GetMessageCallback(int messageID) const
{
    return size_t(messageID) < m_Callbacks.size() ? m_Callbacks[messageID] : nullptr;
}

const Oxlen::Type* MessageForwarder::GetParameterType(int messageID) const
{
    return size_t(messageID) < m_ParameterTypes.size() ? m_ParameterTypes[messageID] : nullptr;
}

void MessageForwarder::HandleMessage(void* receiver, int messageID, MessageData& data) const
{
    if (MessageCallback callback = GetMessageCallback(messageID))
        callback(receiver, messageID, data);
    else if (m_GeneralCallback != nullptr)
        m_GeneralCallback(receiver, messageID, data);
}

bool MessageForwarder::WillHandleMessage(void* receiver, const MessageIdentifier& message) const
{
    if (GetMessageCallback(message.messageID) != nullptr)
        return true;
    if (m_GeneralCallback == nullptr || (message.options & MessageIdentifier::kMessageToScripts) == 0)
        return false;
    MessageData empty;
    return m_CanHandleGeneralCallback != nullptr && m_CanHandleGeneralCallback(receiver, message.messageID, empty);
}
