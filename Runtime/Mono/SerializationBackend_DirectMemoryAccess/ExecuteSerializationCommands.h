#pragma once
// The executor of command lists: a tight loop of indirect calls. A command may move the provider's
// position past the commands that belong to it (a nested object's); the loop continues from there.
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/TransferFunctionScriptingTraits.h"

void ExecuteSerializationCommands(SerializationCommandProvider& provider, TransferBase& transfer,
                                  const GeneralMonoObject& target);
// A provider over the whole list.
SerializationCommandProvider ProviderFor(const SerializationCommandList& commands);
// A provider over the `count` commands that follow the running one (clamped to the range); the
// running provider moves past them.
SerializationCommandProvider TakeNestedCommands(SerializationCommandProvider& running, int32_t count);
