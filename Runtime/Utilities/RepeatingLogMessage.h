#pragma once
// Messages raised by checks that run every frame would flood the log. Such code logs through
// LogRepeatingStringWithFlags, which prints a message once and drops every later identical one (same
// text, mode word and object) until the state is cleared, which the scene loading does after each
// load. Before the static initialisation run and after the clean-up every message is logged.
//
// The remembered set has no lock: callers serialise these calls.
#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Logging/LogTypes.h"

struct RepeatingLogMessage
{
    RepeatingLogMessage(const core::string& message, LogMessageFlags flags, int32_t identifier,
                        const MemLabelId& label);

    // By identifier, then by flags, then by message.
    bool operator<(const RepeatingLogMessage& other) const;
    bool operator==(const RepeatingLogMessage& other) const;

    core::string message;
    LogMessageFlags flags;
    // The instance id of the object the message is about.
    int32_t identifier;
};

// `flags` is the log mode word; `identifier` the instance id of the object the message is about.
void LogRepeatingStringWithFlags(const core::string& message, LogMessageFlags flags, int identifier);
// Forgets every message logged so far.
void ClearRepeatingLogMessageState();
