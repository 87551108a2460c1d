#pragma once
// The native side of the script classes OxlenEngine.Resources and ResourcesAPIInternal: assets
// loaded by their resource path (one, all under a folder, asynchronously) over the resources table
// of content loading (ResourceServices.h), the engine's built-in resources by name, objects by
// instance id, every object of a type, and the unloading of assets. Main thread.
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/InternalCallTable.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/DynamicArray.h"

class Object;
class ScriptingExceptionPtr;

// A copy with every path separator turned into "/".
core::string ConvertSeparatorsToOxlenCopy(const core::string& path);
// Whether the path lies in the folder `prefix` (ASCII case-insensitive, whole folder names; one
// trailing "/" of each is ignored; an empty prefix holds every path).
bool StartsWithPath(const core::string& path, const core::string& prefix);

namespace Resources_Bindings
{
ScriptingArrayPtr FindObjectsOfTypeAll(ScriptingSystemTypeObjectPtr type);
// The first object under exactly the path that is, or carries as a component, the type; null when
// none does. What the component query raises is left in the slot.
ScriptingObjectPtr Load(const char* path, ScriptingSystemTypeObjectPtr type, ScriptingExceptionPtr* exception);
// The same for every resource in the folder and its subfolders.
dynamic_array<PPtr<Object>> LoadAll(const char* path, ScriptingSystemTypeObjectPtr type,
                                    ScriptingExceptionPtr* exception);
ScriptingObjectPtr LoadAsyncInternal(const char* path, ScriptingSystemTypeObjectPtr type,
                                     ScriptingExceptionPtr* exception);
ScriptingObjectPtr UnloadUnusedAssets(ScriptingExceptionPtr* exception);
// A null type or an empty path sets the exception.
ScriptingObjectPtr GetBuiltinResource(ScriptingSystemTypeObjectPtr type, const char* path,
                                      ScriptingExceptionPtr* exception);
// Nothing for null or a destroyed object.
void UnloadAsset(ScriptingObjectPtr asset);
// The objects of the first `count` ids (null where none) become the list's items. Ids the array
// does not hold are refused.
void InstanceIDToObjectList(ScriptingArrayPtr ids, int count, ScriptingObjectPtr list,
                            ScriptingExceptionPtr* exception);
// Per id: whether it is not 0 and its object is alive or readable. Nothing for a count of 0 or less;
// arrays shorter than the count are refused.
void InstanceIDsToValidArray(ScriptingArrayPtr ids, int count, ScriptingArrayPtr valid,
                             ScriptingExceptionPtr* exception);
} // namespace Resources_Bindings

InternalCallTable GetResourcesBindings();
