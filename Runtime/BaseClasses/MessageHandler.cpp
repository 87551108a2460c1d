#include "Runtime/BaseClasses/MessageHandler.h"

#include "Runtime/Allocator/AllocationRootScope.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
RuntimeStatic<MessageHandler, true> s_MessageHandler(kMemBaseObjectId);
profiling::Marker s_ResolveCallbacksMarker(profiling::kProfilerCategoryOther, "MessageHandler ResolveCallbacks", 0);

const char* ClassNameOrNull(const Oxlen::Type* type)
{
    return type != nullptr ? type->className : "null";
}
} // namespace

MessageHandler& MessageHandler::Get()
{
    return s_MessageHandler.Get();
}

MessageHandler::MessageHandler(const MemLabelId& label) : m_SupportMatrix(label), m_Forwarders(label) {}

void MessageHandler::Initialize(const Oxlen::Type* rootType)
{
    m_RootType = rootType;
    MessageIdentifier::CheckIntegrity();
}

void MessageHandler::Cleanup()
{
    m_RootType = nullptr;
    m_SupportMatrix.resize(0);
    m_Forwarders.clear_dealloc();
    m_ClassCount = 0;
    m_MessageCount = 0;
}

bool MessageHandler::PrepareRegistration(const Oxlen::Type* type, const MessageIdentifier* message)
{
    // An unnumbered type would ask for a forwarder at index 0x80000000.
    if (type->typeIndex >= RTTI::kMaxRuntimeTypeCount || (message != nullptr && message->messageID < 0))
    {
        ErrorStringMsg("A message callback of %s cannot be registered before the types are numbered and the "
                       "messages checked.",
                       type->className);
        return false;
    }
    uint32_t count = type->typeIndex + 1;
    if (m_RootType != nullptr && m_RootType->typeIndex < RTTI::kMaxRuntimeTypeCount &&
        m_RootType->typeIndex + m_RootType->descendantCount > count)
        count = m_RootType->typeIndex + m_RootType->descendantCount;
    if (count > m_Forwarders.size())
        m_Forwarders.resize_initialized(count);
    return true;
}

void MessageHandler::RegisterMessageCallback(const Oxlen::Type* type, const MessageIdentifier& message,
                                             MessageCallback callback, const Oxlen::Type* parameterType)
{
    if (PrepareRegistration(type, &message))
        m_Forwarders[type->typeIndex].RegisterMessageCallback(message.messageID, callback, parameterType);
}

void MessageHandler::RegisterAllMessagesCallback(const Oxlen::Type* type, MessageCallback general,
                                                 CanHandleMessageCallback canHandle)
{
    if (PrepareRegistration(type, nullptr))
        m_Forwarders[type->typeIndex].RegisterAllMessagesCallback(general, canHandle);
}

void MessageHandler::ResolveCallbacks()
{
    profiler_begin(&s_ResolveCallbacksMarker);
    const RTTI::RuntimeTypeArray& types = RTTI::GetRuntimeTypes();
    for (size_t i = 0; i < m_Forwarders.size() && i < size_t(types.count); ++i)
    {
        if (types.types[i] == nullptr)
            continue;
        // Nearer bases first, so that they win.
        for (const RTTI* base = types.types[i]->baseType; base != nullptr; base = base->baseType)
        {
            if (base->typeIndex < m_Forwarders.size())
                m_Forwarders[i].AddBaseMessages(m_Forwarders[base->typeIndex]);
        }
    }
    ResolveSupportMatrix();
    profiler_end(&s_ResolveCallbacksMarker);
}

void MessageHandler::ResolveSupportMatrix()
{
    const auto& messages = MessageIdentifier::GetRegisteredMessages();
    m_MessageCount = int32_t(messages.size());
    m_ClassCount = int32_t(m_Forwarders.size());
    m_SupportMatrix.resize(0);
    m_SupportMatrix.resize(uint64_t(m_MessageCount) * uint64_t(m_ClassCount));
    for (int32_t i = 0; i < m_ClassCount; ++i)
    {
        const MessageForwarder& forwarder = m_Forwarders[i];
        for (int32_t j = 0; j < m_MessageCount; ++j)
        {
            const MessageIdentifier& message = *messages[j];
            bool handles = forwarder.GetMessageCallback(j) != nullptr ||
                           (forwarder.HasGeneralCallback() && (message.options & MessageIdentifier::kMessageToScripts));
            const Oxlen::Type* expected = forwarder.GetParameterType(j);
            if (handles && expected != nullptr && expected != message.parameterType)
            {
                ErrorStringMsg("The message: %s in the class with type index: %d uses a parameter type that is "
                               "different from the message's parameter type: %s != %s.",
                               message.messageName, i, expected->className, ClassNameOrNull(message.parameterType));
                handles = false;
            }
            m_SupportMatrix.set(uint64_t(j) * uint64_t(m_ClassCount) + uint64_t(i), handles);
        }
    }
}

void MessageHandler::HandleMessage(void* receiver, uint32_t typeIndex, const MessageIdentifier& message,
                                   MessageData& data)
{
    if (typeIndex >= m_Forwarders.size())
        return;
    // Handlers' allocations belong to no object.
    AllocationRootScope noRoot{MemLabelId()};
    m_Forwarders[typeIndex].HandleMessage(receiver, message.messageID, data);
}

bool MessageHandler::WillHandleMessage(void* receiver, uint32_t typeIndex, const MessageIdentifier& message) const
{
    return typeIndex < m_Forwarders.size() && m_Forwarders[typeIndex].WillHandleMessage(receiver, message);
}

const MessageIdentifier* MessageHandler::MessageIDToMessageIdentifier(int messageID) const
{
    const auto& messages = MessageIdentifier::GetRegisteredMessages();
    return size_t(messageID) < messages.size() ? messages[messageID] : nullptr;
}

void SendMessageDirect(Object& receiver, const MessageIdentifier& message, MessageData& data)
{
    const uint32_t typeIndex = receiver.GetRuntimeTypeIndex();
    MessageHandler& handler = MessageHandler::Get();
    if (handler.HasMessageCallback(typeIndex, message))
        handler.HandleMessage(&receiver, typeIndex, message, data);
}
