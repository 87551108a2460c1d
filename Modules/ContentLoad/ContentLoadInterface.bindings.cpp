// The internal calls of the script class Oxlen.Loading.ContentLoadInterface: thin wrappers over the
// content-file front end. Every call is refused off the main thread; exceptions the front end fills
// are raised after the out-parameters are written.
#include "Modules/ContentLoad/ContentLoadFileContext.h"
#include "Modules/ContentLoad/ContentLoadFrontend.h"
#include "Modules/ContentLoad/ContentLoadModule.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/Scripting/ContentLoadScriptingClasses.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/InternalCallTable.h"
#include "Runtime/Scripting/RegisterAllInternalCalls.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Scripting/ScriptingExceptions.h"

namespace
{
using namespace Marshalling;

// The handles as scripts hold them: the 64-bit id.
struct ContentFile__
{
    uint64_t id;
};
struct ContentSceneFile__
{
    uint64_t id;
};
struct ContentNamespace__
{
    uint64_t id;
};
struct Scene__
{
    int32_t handle;
};
} // namespace

namespace Marshalling
{
template <>
struct ManagedClassOf<ContentFile__>
{
    static ScriptingClassPtr Get() { return GetContentLoadScriptingClasses().contentFile; }
};
template <>
struct ManagedClassOf<ContentSceneFile__>
{
    static ScriptingClassPtr Get() { return GetContentLoadScriptingClasses().contentSceneFile; }
};
} // namespace Marshalling

namespace
{
// The front end, or null with the refusal in the slot (before start-up, after shutdown).
ContentLoadFrontend* FrontendFor(const char* memberName, ScriptingExceptionPtr* exception)
{
    ContentLoadFrontend* frontend = GetContentLoadFrontend();
    if (frontend == nullptr)
        *exception = Scripting::CreateUnavailableOperationException(memberName);
    return frontend;
}

// A guarded call of the front end; `Result{}` when there is none.
template <typename Result, typename Call>
Result FrontendCall(const char* memberName, Call call)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD(memberName);
    Result result{};
    if (ContentLoadFrontend* frontend = FrontendFor(memberName, &exception))
        result = call(*frontend, &exception);
    RaiseIfSet(exception);
    return result;
}

// A script's dependency list: `count` ids at `dependencies`. A negative count, or ids missing
// behind a positive one, would make the front end read outside the list.
bool ValidDependencyList(const void* dependencies, int count, ScriptingExceptionPtr* exception)
{
    if (count < 0 || (count > 0 && dependencies == nullptr))
    {
        *exception = Scripting::CreateArgumentException("The dependency list of %d ContentFiles is not valid.", count);
        return false;
    }
    return true;
}

void ContentLoadInterface_CUSTOM_LoadContentFileAsync_Injected(const ContentNamespace__& nameSpace,
                                                               ScriptingBackendNativeStringPtrOpaque* filename,
                                                               void* dependencies, int dependencyCount,
                                                               const JobFence& dependentFence, ContentFile__& ret)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("LoadContentFileAsync");
    {
        StringMarshaller path(filename);
        ContentLoadFrontend* frontend = FrontendFor("LoadContentFileAsync", &exception);
        if (frontend != nullptr && ValidDependencyList(dependencies, dependencyCount, &exception))
            ret.id = frontend->LoadContentFileAsync(nameSpace.id, path, static_cast<const ContentFileId*>(dependencies),
                                                    size_t(dependencyCount), dependentFence, &exception);
    }
    RaiseIfSet(exception);
}

void ContentLoadInterface_CUSTOM_LoadSceneAsync_Injected(const ContentNamespace__& nameSpace,
                                                         ScriptingBackendNativeStringPtrOpaque* filename,
                                                         ScriptingBackendNativeStringPtrOpaque* sceneName,
                                                         const ContentSceneParameters& sceneParams,
                                                         void* dependencies, int dependencyCount,
                                                         const JobFence& dependentFence, ContentSceneFile__& ret)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("LoadSceneAsync");
    {
        StringMarshaller path(filename);
        StringMarshaller name(sceneName);
        ContentLoadFrontend* frontend = FrontendFor("LoadSceneAsync", &exception);
        if (frontend != nullptr && ValidDependencyList(dependencies, dependencyCount, &exception))
            ret.id = frontend->LoadSceneAsync(nameSpace.id, path, name, sceneParams,
                                              static_cast<const ContentFileId*>(dependencies), size_t(dependencyCount),
                                              dependentFence, &exception);
    }
    RaiseIfSet(exception);
}

void ContentLoadInterface_CUSTOM_ContentFile_UnloadAsync_Injected(const ContentFile__& handle, JobFence& ret)
{
    ret = FrontendCall<JobFence>("ContentFile_UnloadAsync",
                                 [&](ContentLoadFrontend& frontend, ScriptingExceptionPtr* exception)
                                 { return frontend.ContentFile_UnloadAsync(handle.id, exception); });
}

ScriptingBackendNativeObjectPtrOpaque* ContentLoadInterface_CUSTOM_ContentFile_GetObject_Injected(
    const ContentFile__& handle, uint64_t localIdentifierInFile)
{
    return FrontendCall<ScriptingObjectPtr>(
               "ContentFile_GetObject",
               [&](ContentLoadFrontend& frontend, ScriptingExceptionPtr*)
               {
                   const int32_t instanceID = frontend.ContentFile_GetObject(handle.id, int64_t(localIdentifierInFile));
                   if (instanceID == 0)
                       return ScriptingObjectPtr();
                   Object* object = Object::IDToPointer(instanceID);
                   if (object == nullptr)
                       object = ReadObjectFromPersistentManager(instanceID);
                   return Scripting::ScriptingWrapperFor(object);
               })
        .GetBackendPointer();
}

ScriptingBackendNativeArrayPtrOpaque* ContentLoadInterface_CUSTOM_ContentFile_GetObjects_Injected(
    const ContentFile__& handle)
{
    return FrontendCall<ScriptingArrayPtr>(
               "ContentFile_GetObjects",
               [&](ContentLoadFrontend& frontend, ScriptingExceptionPtr*)
               {
                   const dynamic_array<int32_t> ids = frontend.ContentFile_GetObjects(handle.id);
                   ScriptingArrayPtr objects;
                   StoreReference(objects,
                                  scripting_array_new(GetCoreScriptingClasses().object, sizeof(void*), ids.size()));
                   // Objects not integrated yet, or destroyed since, read as null.
                   for (size_t i = 0; i < ids.size(); ++i)
                       Scripting::SetScriptingArrayObjectElementImpl(
                           objects, int(i), Scripting::ScriptingWrapperFor(Object::IDToPointer(ids[i])));
                   return objects;
               })
        .GetBackendPointer();
}

int ContentLoadInterface_CUSTOM_ContentFile_GetLoadingStatus_Injected(const ContentFile__& handle)
{
    return FrontendCall<int>("ContentFile_GetLoadingStatus", [&](ContentLoadFrontend& frontend, ScriptingExceptionPtr*)
                             { return int(frontend.ContentFile_GetLoadingStatus(handle.id)); });
}

unsigned char ContentLoadInterface_CUSTOM_ContentFile_IsHandleValid_Injected(const ContentFile__& handle)
{
    return FrontendCall<unsigned char>("ContentFile_IsHandleValid",
                                       [&](ContentLoadFrontend& frontend, ScriptingExceptionPtr*)
                                       { return (unsigned char)(frontend.ContentFile_IsHandleValid(handle.id)); });
}

int ContentLoadInterface_CUSTOM_get_LoadingPriority()
{
    return FrontendCall<int>("get_LoadingPriority", [](ContentLoadFrontend& frontend, ScriptingExceptionPtr*)
                             { return int(frontend.GetLoadingPriority()); });
}

void ContentLoadInterface_CUSTOM_set_LoadingPriority(int value)
{
    FrontendCall<bool>("set_LoadingPriority",
                       [&](ContentLoadFrontend& frontend, ScriptingExceptionPtr*)
                       {
                           frontend.SetLoadingPriority(ThreadPriority(value));
                           return true;
                       });
}

unsigned char ContentLoadInterface_CUSTOM_WaitForLoadCompletion_Injected(const ContentFile__& handle, int timeoutMs)
{
    return FrontendCall<unsigned char>("WaitForLoadCompletion",
                                       [&](ContentLoadFrontend& frontend, ScriptingExceptionPtr*) {
                                           return (unsigned char)(frontend.WaitForLoadCompletion(handle.id, timeoutMs));
                                       });
}

unsigned char ContentLoadInterface_CUSTOM_WaitForJobCompletion_Injected(const JobFence& fence, int timeoutMs)
{
    return FrontendCall<unsigned char>("WaitForJobCompletion",
                                       [&](ContentLoadFrontend& frontend, ScriptingExceptionPtr*)
                                       { return (unsigned char)(frontend.WaitForJobCompletion(fence, timeoutMs)); });
}

void ContentLoadInterface_CUSTOM_ContentSceneFile_GetScene_Injected(const ContentSceneFile__& handle, Scene__& ret)
{
    ret.handle = FrontendCall<int32_t>("ContentSceneFile_GetScene",
                                       [&](ContentLoadFrontend& frontend, ScriptingExceptionPtr*)
                                       { return frontend.ContentSceneFile_GetScene(handle.id); });
}

int ContentLoadInterface_CUSTOM_ContentSceneFile_GetStatus_Injected(const ContentSceneFile__& handle)
{
    return FrontendCall<int>("ContentSceneFile_GetStatus", [&](ContentLoadFrontend& frontend, ScriptingExceptionPtr*)
                             { return int(frontend.ContentSceneFile_GetStatus(handle.id)); });
}

void ContentLoadInterface_CUSTOM_ContentSceneFile_IntegrateAtEndOfFrame_Injected(const ContentSceneFile__& handle)
{
    FrontendCall<bool>("ContentSceneFile_IntegrateAtEndOfFrame",
                       [&](ContentLoadFrontend& frontend, ScriptingExceptionPtr* exception)
                       {
                           frontend.ContentSceneFile_IntegrateAtEndOfFrame(handle.id, exception);
                           return true;
                       });
}

unsigned char ContentLoadInterface_CUSTOM_ContentSceneFile_UnloadAtEndOfFrame_Injected(const ContentSceneFile__& handle)
{
    return FrontendCall<unsigned char>(
        "ContentSceneFile_UnloadAtEndOfFrame", [&](ContentLoadFrontend& frontend, ScriptingExceptionPtr*)
        { return (unsigned char)(frontend.ContentSceneFile_UnloadAtEndOfFrame(handle.id)); });
}

unsigned char ContentLoadInterface_CUSTOM_ContentSceneFile_IsHandleValid_Injected(const ContentSceneFile__& handle)
{
    return FrontendCall<unsigned char>("ContentSceneFile_IsHandleValid",
                                       [&](ContentLoadFrontend& frontend, ScriptingExceptionPtr*)
                                       { return (unsigned char)(frontend.ContentSceneFile_IsHandleValid(handle.id)); });
}

unsigned char ContentLoadInterface_CUSTOM_ContentSceneFile_WaitForCompletion_Injected(const ContentSceneFile__& handle,
                                                                                      int timeoutMs)
{
    return FrontendCall<unsigned char>(
        "ContentSceneFile_WaitForCompletion", [&](ContentLoadFrontend& frontend, ScriptingExceptionPtr*)
        { return (unsigned char)(frontend.ContentSceneFile_WaitForCompletion(handle.id, timeoutMs)); });
}

ScriptingBackendNativeArrayPtrOpaque* ContentLoadInterface_CUSTOM_GetContentFiles_Injected(
    const ContentNamespace__& nameSpace)
{
    return FrontendCall<ScriptingArrayPtr>("GetContentFiles",
                                           [&](ContentLoadFrontend& frontend, ScriptingExceptionPtr*)
                                           {
                                               return ArrayUnmarshaller<ContentFile__, ContentFileId, false>::
                                                   UnmarshalArray(frontend.GetContentFiles(nameSpace.id));
                                           })
        .GetBackendPointer();
}

ScriptingBackendNativeArrayPtrOpaque* ContentLoadInterface_CUSTOM_GetSceneFiles_Injected(
    const ContentNamespace__& nameSpace)
{
    return FrontendCall<ScriptingArrayPtr>("GetSceneFiles",
                                           [&](ContentLoadFrontend& frontend, ScriptingExceptionPtr*)
                                           {
                                               return ArrayUnmarshaller<ContentSceneFile__, ContentFileId, false>::
                                                   UnmarshalArray(frontend.GetSceneFiles(nameSpace.id));
                                           })
        .GetBackendPointer();
}

// The module's name table, in registration order.
#define OXLEN_CONTENT_LOAD_CALL(Member)                                                                                \
    OXLEN_INTERNAL_CALL("Oxlen.Loading.ContentLoadInterface::" #Member, ContentLoadInterface_CUSTOM_##Member)
const InternalCallEntry kContentLoadBindings[] = {
    OXLEN_CONTENT_LOAD_CALL(LoadContentFileAsync_Injected),
    OXLEN_CONTENT_LOAD_CALL(ContentFile_UnloadAsync_Injected),
    OXLEN_CONTENT_LOAD_CALL(ContentFile_GetObject_Injected),
    OXLEN_CONTENT_LOAD_CALL(ContentFile_GetObjects_Injected),
    OXLEN_CONTENT_LOAD_CALL(ContentFile_GetLoadingStatus_Injected),
    OXLEN_CONTENT_LOAD_CALL(ContentFile_IsHandleValid_Injected),
    OXLEN_CONTENT_LOAD_CALL(get_LoadingPriority),
    OXLEN_CONTENT_LOAD_CALL(set_LoadingPriority),
    OXLEN_CONTENT_LOAD_CALL(WaitForLoadCompletion_Injected),
    OXLEN_CONTENT_LOAD_CALL(WaitForJobCompletion_Injected),
    OXLEN_CONTENT_LOAD_CALL(LoadSceneAsync_Injected),
    OXLEN_CONTENT_LOAD_CALL(ContentSceneFile_GetScene_Injected),
    OXLEN_CONTENT_LOAD_CALL(ContentSceneFile_GetStatus_Injected),
    OXLEN_CONTENT_LOAD_CALL(ContentSceneFile_IntegrateAtEndOfFrame_Injected),
    OXLEN_CONTENT_LOAD_CALL(ContentSceneFile_UnloadAtEndOfFrame_Injected),
    OXLEN_CONTENT_LOAD_CALL(ContentSceneFile_IsHandleValid_Injected),
    OXLEN_CONTENT_LOAD_CALL(ContentSceneFile_WaitForCompletion_Injected),
    OXLEN_CONTENT_LOAD_CALL(GetContentFiles_Injected),
    OXLEN_CONTENT_LOAD_CALL(GetSceneFiles_Injected),
};
#undef OXLEN_CONTENT_LOAD_CALL
static_assert(sizeof(kContentLoadBindings) / sizeof(kContentLoadBindings[0]) == 19, "one entry per call");
} // namespace

void ExportContentLoadBindingsNew()
{
    RegisterInternalCalls(MakeInternalCallTable(kContentLoadBindings));
}
