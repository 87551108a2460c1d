#pragma once
// The native side of the script classes OxlenEngine.SceneManagement.Scene, SceneManager,
// SceneManagerAPIInternal, SceneUtility and OxlenEngine.AsyncOperation: scene handles and
// properties, loading, unloading, merging, moving game objects between scenes and the release of
// asynchronous operations, over the scene subsystem's interfaces (SceneServices.h). Functions that
// can fail take an exception slot, clear it and on failure store the exception for the call to
// raise; a missing subsystem stores the unavailable-operation exception. Main thread.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Export/SceneManager/SceneServices.h"
#include "Runtime/Scripting/InternalCallTable.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class AsyncOperation;
class GameObject;
class ScriptingExceptionPtr;

namespace SceneBindings
{
// False for 0 without asking the scene manager.
bool IsValidInternal(int handle, ScriptingExceptionPtr* exception);
// Null for an unknown handle (empty and false are also answered then).
ScriptingStringPtr GetPathInternal(int handle, ScriptingExceptionPtr* exception);
void SetPathAndGUIDInternal(int handle, const core::string& path, const core::string& guidText,
                            ScriptingExceptionPtr* exception);
ScriptingStringPtr GetNameInternal(int handle, ScriptingExceptionPtr* exception);
// A scene saved under a path keeps its file name as its name.
void SetNameInternal(int handle, const core::string& name, ScriptingExceptionPtr* exception);
core::string GetGUIDInternal(int handle, ScriptingExceptionPtr* exception);
// True for an unknown handle.
bool IsSubScene(int handle, ScriptingExceptionPtr* exception);
void SetIsSubScene(int handle, bool subScene, ScriptingExceptionPtr* exception);
bool GetIsLoadedInternal(int handle, ScriptingExceptionPtr* exception);
int GetLoadingStateInternal(int handle, ScriptingExceptionPtr* exception);
bool GetIsDirtyInternal(int handle);
int GetDirtyID(int handle);
int GetBuildIndexInternal(int handle, ScriptingExceptionPtr* exception);
int GetRootCountInternal(int handle, ScriptingExceptionPtr* exception);
// Fills the managed list of game objects (its array sized by the caller) with the root objects; an
// unknown handle empties it.
void GetRootGameObjectsInternal(int handle, ScriptingObjectPtr list, ScriptingExceptionPtr* exception);
} // namespace SceneBindings

namespace SceneManagerBindings
{
int GetSceneCount(ScriptingExceptionPtr* exception);
int GetLoadedSceneCount(ScriptingExceptionPtr* exception);
int GetNumScenesInBuildSettings(ScriptingExceptionPtr* exception);
int GetActiveScene(ScriptingExceptionPtr* exception);
bool CanSetAsActiveScene(int handle, ScriptingExceptionPtr* exception);
bool SetActiveScene(int handle, ScriptingExceptionPtr* exception);
int GetSceneByPath(const core::string& path, ScriptingExceptionPtr* exception);
int GetSceneByName(const core::string& name, ScriptingExceptionPtr* exception);
int GetSceneByBuildIndex(int buildIndex, ScriptingExceptionPtr* exception);
int GetSceneAt(int index, ScriptingExceptionPtr* exception);
ScriptingObjectPtr LoadSceneAsyncNameIndexInternal(const core::string& name, int buildIndex,
                                                   const LoadSceneParameters& parameters, bool mustCompleteNextFrame,
                                                   ScriptingExceptionPtr* exception);
int CreateScene(const core::string& name, const CreateSceneParameters& parameters, ScriptingExceptionPtr* exception);
bool UnloadSceneInternal(int handle, int options, ScriptingExceptionPtr* exception);
ScriptingObjectPtr UnloadSceneAsyncInternal(int handle, int options, ScriptingExceptionPtr* exception);
ScriptingObjectPtr UnloadSceneNameIndexInternal(const core::string& name, int buildIndex, bool immediately, int options,
                                                bool* outSuccess, ScriptingExceptionPtr* exception);
void MergeScenes(int sourceHandle, int destinationHandle, ScriptingExceptionPtr* exception);
void MoveGameObjectToScene(GameObject& gameObject, int handle, ScriptingExceptionPtr* exception);
} // namespace SceneManagerBindings

namespace SceneUtilityBindings
{
// Empty, or -1, when the build settings know no such scene.
core::string GetScenePathByBuildIndex(int buildIndex, ScriptingExceptionPtr* exception);
int GetBuildIndexByScenePath(const core::string& path, ScriptingExceptionPtr* exception);
} // namespace SceneUtilityBindings

namespace AsyncOperationBindings
{
void InternalDestroy(AsyncOperation* operation);
} // namespace AsyncOperationBindings

InternalCallTable GetSceneManagerBindings();
