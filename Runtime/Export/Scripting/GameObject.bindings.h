#pragma once
// The internal calls of the script class OxlenEngine.GameObject beyond creation, component addition
// (GameObjectExport.h) and component queries (ComponentQueries.bindings.h): its transform, layer,
// activity, tag, messages, scene, and the searches by tag and by path. Main thread.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/InternalCallTable.h"

class ScriptingExceptionPtr;

// The tag number of the name; 0xFFFFFFFF, with the exception in the slot, for an empty name
// (ArgumentException) or one that names no tag (OxlenException).
uint32_t ExtractTagThrowing(const core::string& name, ScriptingExceptionPtr* exception);

InternalCallTable GetGameObjectBindings();
