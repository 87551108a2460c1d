#pragma once
// MonoScriptCache: what the engine needs to know about a script's managed class, found once by name
// when the cache is built, so that per-frame dispatch is an array load at a fixed index. Every
// holder of one class shares one cache (shared ownership); the scripting manager indexes the live
// caches weakly by class key, and the last owner's release drops the index entry. Caches are built
// on the main thread and on the loading thread: lookup, build, registration and release are
// serialised by one lock.
#include <cstdint>
#include <memory>

#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/DynamicArray.h"

class MonoManager;
class Object;
struct CommonScriptingClasses;

enum MonoScriptType : int32_t
{
    kMonoScriptBehaviourClass = 0,
    kMonoScriptScriptableClass = 1,
    kMonoScriptReservedScriptableClass = 2,
    kMonoScriptComponentClass = 3,
    kMonoScriptUnresolved = -1,
    kMonoScriptWrongBase = -2,
    kMonoScriptClassMissing = -3,
    kMonoScriptAbstractClass = -4,
    kMonoScriptInterfaceClass = -5,
    kMonoScriptGenericClass = -6,
    kMonoScriptNoClass = -7,
};

// The fixed entries of the method table; the engine messages follow at kFixedScriptMethodCount + id.
enum ScriptMethodIndex
{
    kScriptMethodUpdate = 0,
    kScriptMethodLateUpdate = 1,
    kScriptMethodFixedUpdate = 2,
    kScriptMethodAwake = 3,
    kScriptMethodInternalAwake = 4,
    // Start when it is a plain method.
    kScriptMethodStart = 5,
    kScriptMethodRenderObject = 6,
    kScriptMethodEnable = 7,
    kScriptMethodEnableInternal = 8,
    kScriptMethodDisable = 9,
    kScriptMethodDisableInternal = 10,
    // Start in either form: where a coroutine can be run.
    kScriptMethodStartCoroutine = 11,
    kScriptMethodRenderImage = 12,
    kScriptMethodDrawGizmos = 13,
    kScriptMethodDrawGizmosSelected = 14,
    kScriptMethodGUI = 15,
    kScriptMethodValidate = 16,
    kScriptMethodDestroy = 17,
    kScriptMethodAudioFilterRead = 18,
    kScriptMethodDidApplyAnimationProperties = 19,
    // 20-26 are named by RegisterValidateMethodCallback.
    kFixedScriptMethodCount = 27,
};

struct MonoScriptCache
{
    MonoScriptCache();

    // Null for a missing script.
    ScriptingClassPtr scriptClass;
    // Empty unless the class is a behaviour, scriptable or component class; null entries for what
    // the class does not implement or what failed its check.
    dynamic_array<ScriptingMethodPtr> methods;
    MonoScriptType scriptType;
    // The bitwise complement of the class handle: the key of the scripting manager's index.
    int64_t classKey;
    // Written once by the animation subsystem's creation callback.
    bool stateMachineBehaviour;
    bool sharedBetweenAnimators;
    int32_t executionOrder;
    // The class's serialization data, filled by the first transfer of an instance; not owned.
    const void* serializationData;
};

// Returns the method to keep (or null); does its own checks and logging.
typedef ScriptingMethodPtr (*ValidateMethodCallback)(ScriptingMethodPtr method, ScriptingClassPtr scriptClass,
                                                     Object* context);

// The live cache of the class, its execution order overwritten by a non-zero one, or a new cache.
// The context only attributes the messages of a build and reaches the validators. Any thread.
std::shared_ptr<MonoScriptCache> FindOrCreateMonoScriptCache(ScriptingClassPtr scriptClass, Object* context,
                                                             int executionOrder);
// Always a new cache; registered with the scripting manager when the class is of a script kind.
std::shared_ptr<MonoScriptCache> CreateMonoScriptCache(ScriptingClassPtr scriptClass, Object* context,
                                                       int executionOrder);

// Names fixed entry `index` (0-26) and gives it its validator, for the caches built afterwards. The
// name is kept by reference.
void RegisterValidateMethodCallback(int index, ValidateMethodCallback callback, const char* name);

// Whether the method takes exactly `count` parameters, each of the expected class, a parent of it or
// System.Object; logs why not. The class only names the messages.
bool CheckMethodParameters(ScriptingMethodPtr method, ScriptingClassPtr scriptClass, const ScriptingClassPtr* expected,
                           unsigned count, Object* context, MonoManager& manager);
bool Check2MethodParameters(ScriptingMethodPtr method, ScriptingClassPtr scriptClass, ScriptingClassPtr first,
                            ScriptingClassPtr second, Object* context, MonoManager& manager);
bool Check3MethodParameters(ScriptingMethodPtr method, ScriptingClassPtr scriptClass, ScriptingClassPtr first,
                            ScriptingClassPtr second, ScriptingClassPtr third, Object* context, MonoManager& manager);
bool Check4MethodParameters(ScriptingMethodPtr method, ScriptingClassPtr scriptClass, ScriptingClassPtr first,
                            ScriptingClassPtr second, ScriptingClassPtr third, ScriptingClassPtr fourth,
                            Object* context, MonoManager& manager);

// Whether the method returns exactly System.Collections.IEnumerator.
bool IsCoroutine(ScriptingMethodPtr method, const CommonScriptingClasses& classes);

// OnRenderImage(RenderTexture, RenderTexture).
ScriptingMethodPtr RenderImageFilterValidateCallback(ScriptingMethodPtr method, ScriptingClassPtr scriptClass,
                                                     Object* context);
// OnAudioFilterRead(float[], int).
ScriptingMethodPtr AudioFilterReadValidateCallback(ScriptingMethodPtr method, ScriptingClassPtr scriptClass,
                                                   Object* context);
