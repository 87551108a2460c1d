#pragma once
// The message callbacks of one class, by message id, with the parameter type each callback
// expects, and the one general callback a script host registers for every message it may forward
// to its script.
#include <cstdint>

#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/Utilities/DynamicArray.h"

class MessageIdentifier;

typedef void (*MessageCallback)(void* receiver, int messageID, MessageData& data);
typedef bool (*CanHandleMessageCallback)(void* receiver, int messageID, MessageData& data);

class MessageForwarder
{
public:
    MessageForwarder();

    // A null parameter type accepts any.
    void RegisterMessageCallback(int messageID, MessageCallback callback, const Oxlen::Type* parameterType);
    void RegisterAllMessagesCallback(MessageCallback general, CanHandleMessageCallback canHandle);
    // Adopts what this class lacks of `base`: its callbacks and, without a general callback of its
    // own, its general callback.
    void AddBaseMessages(const MessageForwarder& base);

    // The class's callback of the message, else the general callback.
    void HandleMessage(void* receiver, int messageID, MessageData& data) const;
    bool WillHandleMessage(void* receiver, const MessageIdentifier& message) const;

    MessageCallback GetMessageCallback(int messageID) const;
    const Oxlen::Type* GetParameterType(int messageID) const;
    bool HasGeneralCallback() const { return m_GeneralCallback != nullptr; }

private:
    void Grow(size_t count);

    dynamic_array<MessageCallback> m_Callbacks;
    dynamic_array<const Oxlen::Type*> m_ParameterTypes;
    MessageCallback m_GeneralCallback = nullptr;
    CanHandleMessageCallback m_CanHandleGeneralCallback = nullptr;
};
