#include "Runtime/Mono/MonoScriptCache.h"

#include <string_view>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/TypeContainer.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Containers/Hash.h"
#include "Runtime/Core/Containers/HashMap.h"
#include "Runtime/Core/Containers/StringRef.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ManagedAttributeManager.h"
#include "Runtime/Scripting/MonoManager.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Serialize/IManagedObjectHost.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/FormatString.h"

// The pseudo-type under which a message passes any managed object.
struct MonoObject;

namespace
{
// Messages of a build name this source, as every build logs them alike.
constexpr const char* kSource = "./Runtime/Mono/MonoScriptCache.cpp";
constexpr int32_t kScriptErrorMode = kLogModeScriptCompileError | kLogModeLog;
constexpr const char* kDeprecatedMessage = "OnLevelWasLoaded";
constexpr const char* kDeprecatedMessageText =
    "This message has been deprecated and will be removed in a later version of Oxlen.\n"
    "Add a delegate to SceneManager.sceneLoaded instead to get notifications after scene loading has completed";

// Lookup, build, registration and release of caches, and the validate-method registry: the loading
// thread builds caches while the main thread does.
Mutex s_CacheMutex;

std::string_view s_MethodNames[kFixedScriptMethodCount] = {
    "Update",           "LateUpdate",   "FixedUpdate",          "Awake",
    "__internalAwake",  "Start",        "OnRenderObject",       "OnEnable",
    "OnEnableINTERNAL", "OnDisable",    "OnDisableINTERNAL",    "Start",
    "OnRenderImage",    "OnDrawGizmos", "OnDrawGizmosSelected", "OnGUI",
    "OnValidate",       "OnDestroy",    "OnAudioFilterRead",    "OnDidApplyAnimationProperties",
};

ValidateMethodCallback s_Validators[kFixedScriptMethodCount] = {
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    RenderImageFilterValidateCallback,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    AudioFilterReadValidateCallback,
};

profiling::Marker s_PopulateMethodsMarker(profiling::kProfilerCategoryScripts, "MonoScript.PopulateMethods", 0);

int32_t InstanceIDOf(const Object* object)
{
    return object != nullptr ? object->GetInstanceID() : 0;
}

void LogBuildMessage(const core::string& text, int32_t mode, const Object* context, int32_t identifier)
{
    DebugStringToFileData data;
    data.message = text.c_str();
    data.file = kSource;
    data.mode = mode;
    data.instanceID = InstanceIDOf(context);
    data.identifier = identifier;
    DebugStringToFile(data);
}

// Errors are attributed to the context and identified by the script manager.
void LogScriptError(const core::string& text, const Object* context, int32_t identifier)
{
    LogBuildMessage(text, kScriptErrorMode, context, identifier);
}

int32_t ScriptManagerIdentifier()
{
    MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr ? manager->GetInstanceID() : 0;
}

ScriptingClassPtr ParameterClass(ScriptingMethodPtr method, int index)
{
    ScriptingTypePtr type = scripting_method_get_nth_argumenttype(method, index);
    return type != nullptr ? scripting_class_from_type(type) : nullptr;
}

// The last owner's release: the index entry goes unless a newer live cache of the class holds it.
struct MonoScriptCacheDeleter
{
    void operator()(MonoScriptCache* cache) const
    {
        {
            Mutex::AutoLock lock(s_CacheMutex);
            ScriptingManager* manager = GetScriptingManager();
            if (manager != nullptr && manager->GetMonoScriptCache(cache->classKey).expired())
                manager->NotifyScriptCacheRelease(cache->classKey);
        }
        OXLEN_DELETE(cache, kMemMonoScriptCache);
    }
};

std::shared_ptr<MonoScriptCache> NewCache()
{
    // The control blocks are charged to the root that was current at the first build.
    static const stl_allocator<MonoScriptCache, kMemMonoScriptCacheId> s_ControlBlockAllocator;
    MonoScriptCache* cache = OXLEN_NEW(MonoScriptCache, kMemMonoScriptCache)();
    return std::shared_ptr<MonoScriptCache>(cache, MonoScriptCacheDeleter(), s_ControlBlockAllocator);
}

MonoScriptType Classify(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return kMonoScriptNoClass;
    if (scripting_class_is_abstract(klass))
        return kMonoScriptAbstractClass;
    if (scripting_class_is_generic(klass) || scripting_class_is_inflated(klass))
        return kMonoScriptGenericClass;
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    if (core.duviZaderadir != nullptr && scripting_class_is_subclass_of(klass, core.duviZaderadir))
        return kMonoScriptBehaviourClass;
    if (core.scriptableObject != nullptr && scripting_class_is_subclass_of(klass, core.scriptableObject))
        return kMonoScriptScriptableClass;
    if (IManagedObjectHost::IsScriptingClassDerivatingFromAManagedComponentClass(klass))
        return kMonoScriptComponentClass;
    return kMonoScriptWrongBase;
}

typedef core::hash_map<core::string_ref, ScriptingMethodPtr> MethodsByName;

// The instance methods of the class and its parents up to the engine's Object by name: the most
// derived class's method of a name, and within one class the first listed.
void CollectMethods(ScriptingClassPtr klass, MethodsByName& byName)
{
    std::vector<ScriptingMethodPtr> candidates;
    const ScriptingClassPtr engineObject = GetCoreScriptingClasses().object;
    for (ScriptingClassPtr current = klass; current != nullptr; current = scripting_class_get_parent(current))
    {
        scripting_class_get_methods(current, candidates);
        if (current == engineObject)
            break;
    }
    for (size_t i = candidates.size(); i-- > 0;)
    {
        ScriptingMethodPtr method = candidates[i];
        if (scripting_method_is_instance(method))
            byName[core::string_ref(scripting_method_get_name(method))] = method;
    }
}

ScriptingMethodPtr Find(const MethodsByName& byName, core::string_ref name)
{
    const auto found = byName.find(name);
    return found != byName.end() ? found->second : nullptr;
}

void FillFixedMethods(MonoScriptCache& cache, const MethodsByName& byName, Object* context, int32_t identifier)
{
    const CommonScriptingClasses& classes = GetCommonScriptingClasses();
    const char* className = scripting_class_get_name(cache.scriptClass);
    for (int index = 0; index < kFixedScriptMethodCount; ++index)
    {
        const std::string_view name = s_MethodNames[index];
        if (name.empty())
            continue;
        ScriptingMethodPtr method = Find(byName, core::string_ref(name.data(), name.size()));
        if (method == nullptr)
            continue;
        if (s_Validators[index] != nullptr)
        {
            cache.methods[index] = s_Validators[index](method, cache.scriptClass, context);
            continue;
        }
        if (scripting_method_get_argument_count(method) != 0)
        {
            LogScriptError(Format("Script error (%s): %.*s() can not take parameters.", className,
                                  static_cast<int>(name.size()), name.data()),
                           context, identifier);
            continue;
        }
        if (IsCoroutine(method, classes) && index != kScriptMethodStartCoroutine)
        {
            // A coroutine Start runs from its coroutine entry; the plain entry stays empty quietly.
            if (index != kScriptMethodStart)
                LogScriptError(Format("Script error (%s): %.*s() can not be a coroutine.", className,
                                      static_cast<int>(name.size()), name.data()),
                               context, identifier);
            continue;
        }
        cache.methods[index] = method;
    }
}

// The native type a managed class stands for: an engine class's or a managed value class's.
const Oxlen::Type* NativeTypeOf(ScriptingClassPtr klass)
{
    if (const Oxlen::Type* type = Scripting::GetTypeFromScriptingClass(klass))
        return type;
    ScriptingManager* manager = GetScriptingManager();
    return manager != nullptr ? manager->NativeTypeForScriptingClass(klass) : nullptr;
}

bool IsEngineObjectType(const Oxlen::Type* type)
{
    // Plain value types register no instance size.
    return type->instanceSize > 0;
}

// Whether a message method with one parameter fits the message; logs why not.
bool AcceptsMessageParameter(ScriptingMethodPtr method, const MessageIdentifier& message, const core::string& prefix,
                             Object* context, int32_t identifier)
{
    const char* suffix = "The message will be ignored.";
    const Oxlen::Type* expected = message.parameterType;
    ScriptingTypePtr parameterType = scripting_method_get_nth_argumenttype(method, 0);
    ScriptingClassPtr declared = parameterType != nullptr ? scripting_class_from_type(parameterType) : nullptr;
    if (message.scriptParameterClassName != nullptr &&
        scripting_class_from_fullname("OxlenEngine.dll", "OxlenEngine", message.scriptParameterClassName) == declared)
        return true;
    if (declared != nullptr && declared == GetCommonScriptingClasses().systemObject)
        return true;
    if (parameterType != nullptr && scripting_type_is_byref(parameterType))
    {
        const char* keyword = scripting_type_is_in(parameterType)    ? "in"
                              : scripting_type_is_out(parameterType) ? "out"
                                                                     : "ref";
        LogScriptError(Format("%s%s keyword is not allowed in %s parameter.\n%s", prefix.c_str(), keyword,
                              expected->GetName(), suffix),
                       context, identifier);
        return false;
    }
    const Oxlen::Type* native = declared != nullptr ? NativeTypeOf(declared) : nullptr;
    if (native != nullptr && IsEngineObjectType(expected) && expected->IsDerivedFrom(native))
        return true;
    if (native != nullptr && !IsEngineObjectType(expected) && expected == native)
        return true;
    if (expected == TypeOf<MonoObject>())
        return true;
    LogScriptError(
        Format("%sThis message parameter has to be of type: %s\n%s", prefix.c_str(), expected->GetName(), suffix),
        context, identifier);
    return false;
}

void FillMessageMethods(MonoScriptCache& cache, const MethodsByName& byName, int messageCount, Object* context,
                        int32_t identifier)
{
    const char* className = scripting_class_get_name(cache.scriptClass);
    const MessageHandler& handler = MessageHandler::Get();
    for (int id = 0; id < messageCount; ++id)
    {
        const MessageIdentifier* message = handler.MessageIDToMessageIdentifier(id);
        if (message == nullptr || (message->options & MessageIdentifier::kMessageToScripts) == 0)
            continue;
        ScriptingMethodPtr method = Find(byName, core::string_ref(message->messageName));
        if (method == nullptr)
            continue;
        if (std::strcmp(message->messageName, kDeprecatedMessage) == 0)
            LogBuildMessage(Format("%s was found on %s\n%s", message->messageName, className, kDeprecatedMessageText),
                            kLogModeWarning, context, 0);
        const core::string prefix = Format("Script error: %s\n", message->messageName);
        const int parameters = scripting_method_get_argument_count(method);
        bool accepted = true;
        if (parameters >= 2)
        {
            LogScriptError(prefix + "The message must have 0 or 1 parameters.\nThe message will be ignored.", context,
                           identifier);
            accepted = false;
        }
        else if (parameters == 1 && message->parameterType == nullptr)
        {
            LogScriptError(prefix + "The message may not have any parameters.\nThe message will be ignored.", context,
                           identifier);
            accepted = false;
        }
        else if (parameters == 1)
        {
            accepted = AcceptsMessageParameter(method, *message, prefix, context, identifier);
        }
        if (accepted)
            cache.methods[kFixedScriptMethodCount + id] = method;
    }
}

void PopulateMethods(MonoScriptCache& cache, Object* context)
{
    ProfilerMarkerScope sample(s_PopulateMethodsMarker);
    const int messageCount = static_cast<int>(MessageIdentifier::GetRegisteredMessages().size());
    cache.methods.resize_initialized(kFixedScriptMethodCount + static_cast<size_t>(messageCount), nullptr);
    MethodsByName byName(kMemTempAlloc);
    CollectMethods(cache.scriptClass, byName);
    const int32_t identifier = ScriptManagerIdentifier();
    FillFixedMethods(cache, byName, context, identifier);
    FillMessageMethods(cache, byName, messageCount, context, identifier);
}

void NotifyCreated(const std::shared_ptr<MonoScriptCache>& cache)
{
    profiling::CallbacksProfiler<&GlobalCallbacks::createMonoScriptCache> sample("createMonoScriptCache.Invoke");
    GlobalCallbacks::Get().createMonoScriptCache.Invoke(std::weak_ptr<MonoScriptCache>(cache));
}

// The key of a class in the scripting manager's index; -1 (never registered) for none.
int64_t ClassKeyOf(ScriptingClassPtr klass)
{
    return static_cast<int64_t>(~reinterpret_cast<uintptr_t>(klass));
}
} // namespace

MonoScriptCache::MonoScriptCache()
    : scriptClass(nullptr), methods(kMemDynamicArray), scriptType(kMonoScriptUnresolved), classKey(0),
      stateMachineBehaviour(false), sharedBetweenAnimators(false), executionOrder(0), serializationData(nullptr)
{
}

std::shared_ptr<MonoScriptCache> FindOrCreateMonoScriptCache(ScriptingClassPtr scriptClass, Object* context,
                                                             int executionOrder)
{
    Mutex::AutoLock lock(s_CacheMutex);
    if (ScriptingManager* manager = GetScriptingManager())
    {
        if (std::shared_ptr<MonoScriptCache> live = manager->GetMonoScriptCache(ClassKeyOf(scriptClass)).lock())
        {
            if (executionOrder != 0)
                live->executionOrder = executionOrder;
            return live;
        }
    }
    return CreateMonoScriptCache(scriptClass, context, executionOrder);
}

std::shared_ptr<MonoScriptCache> CreateMonoScriptCache(ScriptingClassPtr scriptClass, Object* context,
                                                       int executionOrder)
{
    Mutex::AutoLock lock(s_CacheMutex);
    std::shared_ptr<MonoScriptCache> cache = NewCache();
    cache->scriptClass = scriptClass;
    cache->classKey = ClassKeyOf(scriptClass);
    cache->executionOrder = executionOrder;
    cache->scriptType = Classify(scriptClass);
    if (cache->scriptType < 0)
        return cache;

    PopulateMethods(*cache, context);
    if (cache->executionOrder == 0)
        cache->executionOrder = ManagedAttributeManager::GetDefaultExecutionOrder(scriptClass);
    NotifyCreated(cache);
    if (ScriptingManager* manager = GetScriptingManager())
        manager->RegisterScriptCache(cache);
    return cache;
}

void RegisterValidateMethodCallback(int index, ValidateMethodCallback callback, const char* name)
{
    if (index < 0 || index >= kFixedScriptMethodCount)
    {
        ErrorStringMsg("No script method has the index %d.", index);
        return;
    }
    Mutex::AutoLock lock(s_CacheMutex);
    s_Validators[index] = callback;
    s_MethodNames[index] = name != nullptr ? std::string_view(name) : std::string_view();
}

bool CheckMethodParameters(ScriptingMethodPtr method, ScriptingClassPtr scriptClass, const ScriptingClassPtr* expected,
                           unsigned count, Object* context, MonoManager& manager)
{
    const char* className = scripting_class_get_name(scriptClass);
    const char* methodName = scripting_method_get_name(method);
    if (scripting_method_get_argument_count(method) != static_cast<int>(count))
    {
        const core::string prefix = Format("Script error (%s): %s.\n", className, methodName);
        LogScriptError(Format("%sThe function must have exactly %i parameters.\n%s", prefix.c_str(),
                              static_cast<int>(count), "The function will be ignored."),
                       context, manager.GetInstanceID());
        return false;
    }
    const ScriptingClassPtr systemObject = GetCommonScriptingClasses().systemObject;
    for (unsigned i = 0; i < count; ++i)
    {
        ScriptingClassPtr declared = ParameterClass(method, static_cast<int>(i));
        if (declared != nullptr && (declared == systemObject ||
                                    (expected[i] != nullptr && scripting_class_is_subclass_of(expected[i], declared))))
            continue;
        core::string text = Format("Script error(%s): %s.\n", className, methodName);
        text += "The function parameters have to be of type: ";
        for (unsigned j = 0; j < count; ++j)
        {
            if (j != 0)
                text += " and ";
            text += expected[j] != nullptr ? scripting_class_get_name(expected[j]) : "";
        }
        text += ".\nThe function will be ignored.";
        LogScriptError(text, context, manager.GetInstanceID());
        return false;
    }
    return true;
}

bool Check2MethodParameters(ScriptingMethodPtr method, ScriptingClassPtr scriptClass, ScriptingClassPtr first,
                            ScriptingClassPtr second, Object* context, MonoManager& manager)
{
    const ScriptingClassPtr expected[] = {first, second};
    return CheckMethodParameters(method, scriptClass, expected, 2, context, manager);
}

bool Check3MethodParameters(ScriptingMethodPtr method, ScriptingClassPtr scriptClass, ScriptingClassPtr first,
                            ScriptingClassPtr second, ScriptingClassPtr third, Object* context, MonoManager& manager)
{
    const ScriptingClassPtr expected[] = {first, second, third};
    return CheckMethodParameters(method, scriptClass, expected, 3, context, manager);
}

bool Check4MethodParameters(ScriptingMethodPtr method, ScriptingClassPtr scriptClass, ScriptingClassPtr first,
                            ScriptingClassPtr second, ScriptingClassPtr third, ScriptingClassPtr fourth,
                            Object* context, MonoManager& manager)
{
    const ScriptingClassPtr expected[] = {first, second, third, fourth};
    return CheckMethodParameters(method, scriptClass, expected, 4, context, manager);
}

bool IsCoroutine(ScriptingMethodPtr method, const CommonScriptingClasses& classes)
{
    ScriptingTypePtr returnType = scripting_method_get_returntype(method);
    return returnType != nullptr && scripting_class_from_type(returnType) == classes.iEnumerator;
}

ScriptingMethodPtr RenderImageFilterValidateCallback(ScriptingMethodPtr method, ScriptingClassPtr scriptClass,
                                                     Object* context)
{
    const ScriptingClassPtr renderTexture = GetCoreScriptingClasses().renderTexture;
    return Check2MethodParameters(method, scriptClass, renderTexture, renderTexture, context, GetMonoManager())
               ? method
               : nullptr;
}

ScriptingMethodPtr AudioFilterReadValidateCallback(ScriptingMethodPtr method, ScriptingClassPtr scriptClass,
                                                   Object* context)
{
    const CommonScriptingClasses& classes = GetCommonScriptingClasses();
    return Check2MethodParameters(method, scriptClass, classes.floatSingleArray, classes.int32, context,
                                  GetMonoManager())
               ? method
               : nullptr;
}
