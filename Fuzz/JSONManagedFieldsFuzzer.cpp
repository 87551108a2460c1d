// Feeds arbitrary text to the JSON reading of managed objects, as scripts' JsonUtility.FromJson
// does it: one of the test classes of "ScriptTests.dll" (plain values, arrays, lists, nested
// objects and structs, engine-object references, a fixed buffer, [SerializeReference] fields with
// the "references" list that follows them, serialization callbacks) is read from the text, into a
// new object and into an existing one, and the result is written back to JSON and read again. The
// first byte picks the class; the rest is the text. The managed collector must be enabled again
// after every read. The assemblies come from the data folder the environment names
// (OXLEN_NATRUN_DATA_FOLDER), else from the build tree's ScriptTestData/Managed beside this
// program's folder.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

#include "Fuzz/FuzzSupport.h"
#include "Modules/JSONSerialize/JSONSerializeModule.h"
#include "Modules/JSONSerialize/JSONTransferScriptingObject.h"
#include "Modules/JSONSerialize/JSONUtility.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Scripting/ExecutionOrderManager.h"
#include "Runtime/Scripting/MonoManager.h"
#include "Runtime/Scripting/NatrunBinding.h"
#include "Runtime/Scripting/NatrunStartup.h"
#include "Runtime/Scripting/ScriptingAssemblies.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingExceptionPtr.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

namespace
{
using fuzzing::Check;

const char* const kClasses[] = {"Refs", "Collections", "Values", "Holder", "FixedHolder", "Enums", "RefChained"};
constexpr size_t kClassCount = sizeof(kClasses) / sizeof(kClasses[0]);

core::string DataFolder()
{
    if (const char* folder = getenv("OXLEN_NATRUN_DATA_FOLDER"))
        return core::string(folder);
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    core::string folder(path, length > 0 ? size_t(length) : 0);
    folder = folder.substr(0, folder.rfind('/'));
    folder = folder.substr(0, folder.rfind('/'));
    return folder + "/ScriptTestData/Managed";
}

struct ManagedWorld
{
    ManagedWorld()
    {
        RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
        RegisterAllClasses();
        TypeManager::Get().InitializeAllTypes();
        MessageHandler::Get().Initialize(TypeOf<Object>());
        ManagerContextInitializeClasses();
        ExecutionOrderManager::InitializeClass();
        AwakeFromLoadQueue::InitializeClass();
        TypeManager::Get().CallInitializeTypes();
        TypeManager::Get().CallPostInitializeTypes();
        MessageHandler::Get().ResolveCallbacks();
        FileSystem::Start();
        InitializeJSONSerializeModule();
        const core::string folder = DataFolder();
        const char* arguments[] = {""};
        Check(LoadNatrun(core::string()));
        Check(InitializeNatrunFromMain(core::string(), folder, 1, arguments, false));
        Check(LoadScriptingAssemblies(folder));
        Object* manager = Object::Produce(TypeOf<Object>(), TypeOf<MonoManager>(), 0, kMemBaseObject, kCreateRegistered);
        Check(manager != nullptr);
        static_cast<MonoManager*>(manager)->AwakeFromLoad(kDefaultAwakeFromLoad);
        for (size_t i = 0; i < kClassCount; ++i)
        {
            classes[i] = scripting_class_from_fullname("ScriptTests.dll", "FieldTests", kClasses[i]);
            Check(classes[i] != nullptr);
        }
    }

    ScriptingClassPtr classes[kClassCount] = {};
};

ManagedWorld* s_World = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzing::SilenceEngineLog();
    s_World = new ManagedWorld();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    ScriptingClassPtr klass = s_World->classes[data[0] % kClassCount];
    const core::string json(reinterpret_cast<const char*>(data + 1), size - 1);
    ScriptingExceptionPtr exception;
    ScriptingObjectPtr created = FromJsonInternal(json, ScriptingObjectPtr(), klass, &exception);
    Check(!NatrunBinding::natrun_gc_is_disabled());
    Check(created || exception.IsSet());
    ScriptingObjectPtr existing = scripting_object_new(klass);
    ScriptingExceptionPtr overwriting;
    Check(FromJsonInternal(json, existing, klass, &overwriting) == (overwriting.IsSet() ? ScriptingObjectPtr() : existing));
    Check(!NatrunBinding::natrun_gc_is_disabled());
    if (!created)
        return 0;
    // What was read writes and reads again.
    const core::string written = ToJsonInternal(created, (data[0] & 0x80) != 0);
    ScriptingExceptionPtr again;
    Check(FromJsonInternal(written, ScriptingObjectPtr(), klass, &again) && !again.IsSet());
    Check(!NatrunBinding::natrun_gc_is_disabled());
    return 0;
}
