#pragma once
// The native side of engine objects as scripts see them: the managed wrapper of an engine object
// (made on first request, one per object), the mapping between managed classes and native types,
// method lookup by name, destroying objects and finding them by type from scripts, logging a
// managed exception with its stack trace, managed descriptions of native enums and the type
// queries of the unsafe utilities. Failures are engine log entries and empty results; nothing here
// raises into scripts.
#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/ScriptingMethodFiltering.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/EnumTraits.h"

class Object;
class GameObject;
class ScriptingExceptionPtr;
struct CppLogEntry;
namespace Oxlen
{
class Type;
}

namespace Scripting
{
// "m_CachedPtr", the first field of every OxlenEngine.Object; null for a null wrapper.
Object* GetCachedPtrFromScriptingWrapper(ScriptingObjectPtr wrapper);
// The wrapper must not be null.
void SetCachedPtrOnScriptingWrapper(ScriptingObjectPtr wrapper, Object* object);

// The object's wrapper, made on first request; null for null and for a scripted object without its
// managed instance. Any attached thread.
ScriptingObjectPtr ScriptingWrapperFor(Object* object);
// An object that has a wrapper keeps it (and the given one stays unconnected); otherwise the two
// are connected and the given wrapper is returned.
ScriptingObjectPtr ConnectScriptingWrapperToObject(ScriptingObjectPtr wrapper, Object* object);
// The class of the type or of its nearest base with one.
ScriptingClassPtr ScriptingWrapperClassForNativeType(const Oxlen::Type* type);
// Not connected, no constructor run; null without a class.
ScriptingObjectPtr InstantiateScriptingWrapperForNativeType(const Oxlen::Type* type);
// The class registered for exactly that type.
ScriptingClassPtr TypeToScriptingType(const Oxlen::Type* type);
// The native type of the class or of its nearest engine ancestor with one; null outside
// OxlenEngine.Object.
const Oxlen::Type* GetTypeFromScriptingClass(ScriptingClassPtr klass);
// 0 for a null wrapper or one without native object.
int32_t GetInstanceIDFor(ScriptingObjectPtr wrapper);
int32_t GetInstanceIDFor_NoThreadCheck(ScriptingObjectPtr wrapper);
// Of the live or loadable object; null for 0 and for no object.
ScriptingObjectPtr GetScriptingWrapperForInstanceID(int32_t instanceID);
// The wrapper of the game object's first component of the named engine type (exact registered name),
// or, for a name of no engine component type, of its first script of that class; null otherwise.
ScriptingObjectPtr GetScriptingWrapperOfComponentOfGameObject(GameObject& gameObject, const core::string& name);
// Its default constructor's exception is logged; the object is returned either way.
ScriptingObjectPtr RuntimeCreateAndInitObjectLogException(ScriptingClassPtr klass);
ScriptingArrayPtr CreateScriptingArrayFromScriptingObjects(ScriptingObjectPtr* objects, int count,
                                                           ScriptingClassPtr elementClass);

// By exact, case-sensitive name; generic method definitions never match. Null for a null class.
ScriptingMethodPtr GetMethod(ScriptingClassPtr klass, const char* name);
ScriptingMethodPtr GetMethod(const char* assembly, const char* nameSpace, const char* className, const char* name);
ScriptingMethodPtr GetMethodWithSearchOptions(ScriptingClassPtr klass, const char* name,
                                              ScriptingMethodFiltering::MethodSearchFilter filter);
// A method of the name that a class from start up to (not including) stop declares itself.
ScriptingMethodPtr GetOverrideMethodOnly(const char* name, ScriptingClassPtr start, ScriptingClassPtr stop);
ScriptingClassPtr GetFirstNonGenericParentClass(ScriptingClassPtr start, ScriptingClassPtr stop);

// "OxlenEngine.Object::Destroy": in play mode only; with no delay behaviours stop at once.
void DestroyObjectFromScripting(int32_t instanceID, float delay, ScriptingExceptionPtr* exception);
bool DestroyObjectFromScriptingImmediate(Object* object, bool allowDestroyingAssets, ScriptingExceptionPtr* exception);
void DisableBehaviours(GameObject* gameObject);
// Unloads one asset for a script; game objects, components and managers are refused with an error.
void UnloadAssetFromScripting(Object* object);

enum FindMode
{
    kFindAssets = 0,
    kFindActiveSceneObjects = 1,
    kFindAnything = 2,
};
enum FindObjectsInactive
{
    kExcludeInactive = 0,
    kIncludeInactive = 1,
};
enum FindObjectsSortMode
{
    kFindUnsorted = 0,
    kFindSortedByInstanceID = 1,
};
// The wrappers of the live objects of the managed type; null (logged) for a type that is no engine
// object type.
ScriptingArrayPtr FindObjectsOfType(ScriptingSystemTypeObjectPtr type, FindMode mode, FindObjectsInactive inactive,
                                    FindObjectsSortMode sort);

struct LogExceptionFromMangedSettings
{
    int32_t mode;
    int32_t identifier;
    void (*entryCallback)(const CppLogEntry&);
};
// Hands the exception to a log handler that scripts installed, else logs it when logging is on.
void LogException(ScriptingExceptionPtr exception, int32_t contextInstanceID, const char* prefix, bool toLogCallbacks);
void LogException(ScriptingExceptionPtr exception, Object* context, const char* prefix, bool toLogCallbacks);
// One log entry with the exception's text and stack traces; null settings log it as an exception.
void LogExceptionFromManaged(ScriptingExceptionPtr exception, int32_t contextInstanceID, const char* prefix,
                             bool toLogCallbacks, const LogExceptionFromMangedSettings* settings);

ScriptingObjectPtr CreateEnumInfoFromNativeEnum(const EnumTraits::ReflectionInfo& info);

// Type codes that are unmanaged by themselves: bool, char, the integers, single and double, pointers
// and both native integers.
bool IsUnmanagedPrimitiveTypeCode(int typeCode);
// The type holds no managed reference anywhere (primitives, pointers, native integers, and value
// types made only of those).
bool IsUnmanaged(ScriptingTypePtr type);
enum ScriptingTypeFlags
{
    kScriptingTypeFlagsNone = 0,
    kScriptingTypeFlagsHasReference = 1,
    kScriptingTypeFlagsHasNativeContainer = 2,
};
int GetScriptingTypeFlags(ScriptingTypePtr type);
bool IsValidNativeContainerElementType(ScriptingTypePtr type);
bool IsSystemCollectionsGenericDictionary(ScriptingClassPtr klass);
// The scripting manager exists.
bool IsScriptingEnabled();
} // namespace Scripting
