#pragma once
// Dispatch of engine messages. Classes register one callback per message in their
// InitializeClass; script hosts register one general callback. ResolveCallbacks (engine start,
// after every class registered) lets each class inherit what its bases handle and builds one bit
// matrix (message x type index) that senders test before they dispatch, so a class that does not
// handle a message costs one bit test. From then on everything is read-only. Main thread.
#include <cstdint>

#include "External/boost/dynamic_bitset.h"
#include "Runtime/BaseClasses/MessageForwarder.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Utilities/DynamicArray.h"

class Object;

class MessageHandler
{
public:
    static MessageHandler& Get();

    explicit MessageHandler(const MemLabelId& label);
    MessageHandler(const MessageHandler&) = delete;
    MessageHandler& operator=(const MessageHandler&) = delete;

    // Checks and numbers the messages; every type of the root's tree gets a forwarder.
    void Initialize(const Oxlen::Type* rootType);
    void Cleanup();
    void ResolveCallbacks();

    // Refused, with an error, before the types are numbered and the messages checked.
    void RegisterMessageCallback(const Oxlen::Type* type, const MessageIdentifier& message, MessageCallback callback,
                                 const Oxlen::Type* parameterType);
    void RegisterAllMessagesCallback(const Oxlen::Type* type, MessageCallback general,
                                     CanHandleMessageCallback canHandle);

    // Whether the class of the type index handles the message; false before resolution.
    bool HasMessageCallback(uint32_t typeIndex, const MessageIdentifier& message) const
    {
        return typeIndex < uint32_t(m_ClassCount) && uint32_t(message.messageID) < uint32_t(m_MessageCount) &&
               m_SupportMatrix.test(uint64_t(message.messageID) * uint32_t(m_ClassCount) + typeIndex);
    }
    // For a pair HasMessageCallback answered true; runs with no allocation root current.
    void HandleMessage(void* receiver, uint32_t typeIndex, const MessageIdentifier& message, MessageData& data);
    bool WillHandleMessage(void* receiver, uint32_t typeIndex, const MessageIdentifier& message) const;
    // Null for an id no message has.
    const MessageIdentifier* MessageIDToMessageIdentifier(int messageID) const;

private:
    // False (with an error) when the type or the message is not numbered yet.
    bool PrepareRegistration(const Oxlen::Type* type, const MessageIdentifier* message);
    void ResolveSupportMatrix();

    const Oxlen::Type* m_RootType = nullptr;
    dynamic_bitset m_SupportMatrix;
    dynamic_array<MessageForwarder> m_Forwarders;
    int32_t m_ClassCount = 0;
    int32_t m_MessageCount = 0;
};

// Delivers the message to the object when its class handles it; otherwise does nothing.
void SendMessageDirect(Object& receiver, const MessageIdentifier& message, MessageData& data);
