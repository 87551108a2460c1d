#pragma once
// Messages sent by name from scripts: the script method of that name is called with the value (no
// argument when it takes none) on every script component of each game object reached that is
// active when its turn comes. A script may destroy what the message reaches; game objects and
// components gone by their turn are skipped. Exceptions the methods raise are logged. Main thread.
#include "Runtime/Scripting/ScriptingTypes.h"

class GameObject;

namespace Scripting
{
// The game object only.
void SendScriptingMessage(GameObject& gameObject, const char* method, ScriptingObjectPtr value);
// The game object, then each ancestor up to the root.
void SendScriptingMessageUpwards(GameObject& gameObject, const char* method, ScriptingObjectPtr value);
// The game object, then its descendants in pre-order.
void BroadcastScriptingMessage(GameObject& gameObject, const char* method, ScriptingObjectPtr value);
} // namespace Scripting
