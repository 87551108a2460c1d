#include "Runtime/BaseClasses/MessageIdentifier.h"

#include <cstring>

#include "Runtime/Core/Containers/HashMap.h"
#include "Runtime/Core/Containers/StringRef.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/QSort.h"

namespace
{
typedef dynamic_array<const MessageIdentifier*> MessageRegistry;

MessageRegistry* s_Registry = nullptr;
int s_OptimizedMessageCount = 0;

void CreateRegistry(void*)
{
    s_Registry = OXLEN_NEW(MessageRegistry, kMemPermanent)(kMemPermanent);
}

void DestroyRegistry(void*)
{
    OXLEN_DELETE(s_Registry, kMemPermanent);
    s_OptimizedMessageCount = 0;
}

// Before the declarations (order 0) append themselves.
RegisterRuntimeInitializeAndCleanup s_RegistryRecord(&CreateRegistry, &DestroyRegistry, -1);

void AppendToRegistry(void* identifier)
{
    s_Registry->push_back(static_cast<const MessageIdentifier*>(identifier));
}

bool IsOptimized(const MessageIdentifier* message)
{
    return (message->options & MessageIdentifier::kMessageOptimized) != 0;
}

bool SameText(const char* a, const char* b)
{
    return a == b || (a != nullptr && b != nullptr && strcmp(a, b) == 0);
}

void ReportConflicts(const MessageIdentifier& first, const MessageIdentifier& other)
{
    if (first.parameterType != other.parameterType ||
        !SameText(first.scriptParameterClassName, other.scriptParameterClassName))
        ErrorStringMsg("There are conflicting definitions of the message: %s. The parameter of one message has to be "
                       "the same across all definitions of that message.",
                       other.messageName);
    if (first.options != other.options)
        ErrorStringMsg("There are conflicting options of the message: %s", other.messageName);
}
} // namespace

MessageIdentifier::MessageIdentifier(const char* name, Options messageOptions, const Oxlen::Type* parameter,
                                     const char* scriptParameterClass)
    : messageName(name), scriptParameterClassName(scriptParameterClass), parameterType(parameter),
      options(messageOptions), messageID(-1), m_Registration(&AppendToRegistry, nullptr, 0, this)
{
}

const MessageRegistry& MessageIdentifier::GetRegisteredMessages()
{
    return *s_Registry;
}

int MessageIdentifier::GetOptimizedMessageCount()
{
    return s_OptimizedMessageCount;
}

void MessageIdentifier::CheckIntegrity()
{
    MessageRegistry& registry = *s_Registry;
    core::hash_map<core::string_ref, const MessageIdentifier*> firstByName(kMemTempAlloc);
    for (const MessageIdentifier* message : registry)
    {
        auto inserted = firstByName.insert(core::string_ref(message->messageName), message);
        if (!inserted.second)
            ReportConflicts(*inserted.first->second, *message);
    }
    // A strict order: the sort must never see an element as smaller than itself.
    QSortSingleThreaded(registry.begin(), registry.end(), [](const MessageIdentifier* a, const MessageIdentifier* b) {
        if (IsOptimized(a) != IsOptimized(b))
            return IsOptimized(a);
        return strcmp(a->messageName, b->messageName) < 0;
    });
    s_OptimizedMessageCount = 0;
    for (size_t i = 0; i < registry.size(); ++i)
    {
        registry[i]->messageID = int32_t(i);
        s_OptimizedMessageCount += IsOptimized(registry[i]) ? 1 : 0;
    }
}
