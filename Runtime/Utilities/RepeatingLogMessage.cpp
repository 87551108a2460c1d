#include "Runtime/Utilities/RepeatingLogMessage.h"

#include <algorithm>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
// Kept sorted: a set of the messages logged since the last clear.
typedef dynamic_array<RepeatingLogMessage> RepeatingLogMessages;

RuntimeStatic<RepeatingLogMessages, true> s_RepeatingLogMessages(kMemUtilityId, kDefaultMemoryAlignment, "Log System",
                                                                 "LogMessages");

// True when the message was not in the set yet.
bool Remember(const core::string& message, LogMessageFlags flags, int identifier)
{
    RepeatingLogMessages& messages = s_RepeatingLogMessages.Get();
    const RepeatingLogMessage key(message, flags, identifier, messages.get_memory_label());
    RepeatingLogMessage* position = std::lower_bound(messages.begin(), messages.end(), key);
    if (position != messages.end() && *position == key)
        return false;
    messages.insert(position, key);
    return true;
}
} // namespace

RepeatingLogMessage::RepeatingLogMessage(const core::string& message, LogMessageFlags flags, int32_t identifier,
                                         const MemLabelId& label)
    : message(message, label), flags(flags), identifier(identifier)
{
}

bool RepeatingLogMessage::operator<(const RepeatingLogMessage& other) const
{
    if (identifier != other.identifier)
        return identifier < other.identifier;
    if (flags != other.flags)
        return int32_t(flags) < int32_t(other.flags);
    return message < other.message;
}

bool RepeatingLogMessage::operator==(const RepeatingLogMessage& other) const
{
    return identifier == other.identifier && flags == other.flags && message == other.message;
}

void LogRepeatingStringWithFlags(const core::string& message, LogMessageFlags flags, int identifier)
{
    // The set is not built on demand: outside its lifetime nothing is suppressed.
    if (s_RepeatingLogMessages.IsInitialized() && !Remember(message, flags, identifier))
        return;
    DebugStringToFileData data;
    data.message = message.c_str();
    data.mode = flags;
    data.instanceID = identifier;
    DebugStringToFile(data);
}

void ClearRepeatingLogMessageState()
{
    if (s_RepeatingLogMessages.IsInitialized())
        s_RepeatingLogMessages->clear_dealloc();
}
