// Feeds arbitrary bytes to the raw reader of managed fields: one of the test classes of
// "ScriptTests.dll" (fields, [SerializeReference] fields and the references block that follows
// them; a script component's script reference and hosted fields; the sample script's component
// through its whole stored form, its script reference patched to the sample's script so that its
// fields are reached), read straight into managed memory. The first byte picks the class, the second the block size of the source (1 to 256); the
// rest is the stream. No count in the data is trusted: a read never runs more than alignment past
// the stream, and the managed collector runs again after every read. The assemblies come from the
// data folder the environment names (OXLEN_NATRUN_DATA_FOLDER), else from the build tree's
// ScriptTestData/Managed beside this program's folder.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <unistd.h>

#include "Fuzz/FuzzSupport.h"
#include "Fuzz/ObjectReadFuzzing.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Mono/DuviZaderadir.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializableManagedRefTransfer.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCache.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/TransferScriptingObject.h"
#include "Runtime/Scripting/ExecutionOrderManager.h"
#include "Runtime/Scripting/MonoManager.h"
#include "Runtime/Scripting/NatrunBinding.h"
#include "Runtime/Scripting/NatrunStartup.h"
#include "Runtime/Scripting/ScriptingAssemblies.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

namespace
{
using fuzzing::Check;

constexpr size_t kHeaderSize = 2;
const char* const kClasses[] = {"Refs", "Collections", "Values", "Holder", "FixedHolder", "Enums"};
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

template <typename T>
T* Produce()
{
    Object* object = Object::Produce(TypeOf<Object>(), TypeOf<T>(), 0, kMemBaseObject, kCreateRegistered);
    Check(object != nullptr);
    return static_cast<T*>(object);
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
        const core::string folder = DataFolder();
        const char* arguments[] = {""};
        Check(LoadNatrun(core::string()));
        Check(InitializeNatrunFromMain(core::string(), folder, 1, arguments, false));
        Check(LoadScriptingAssemblies(folder));
        MonoManager* manager = Produce<MonoManager>();
        manager->AwakeFromLoad(kDefaultAwakeFromLoad);
        for (size_t i = 0; i < kClassCount; ++i)
        {
            classes[i] = scripting_class_from_fullname("ScriptTests.dll", "FieldTests", kClasses[i]);
            Check(classes[i] != nullptr);
        }
        script = Produce<MonoScript>();
        script->Initialize("Hosted", "FieldTests", "ScriptTests.dll");
        script->AwakeFromLoad(kDefaultAwakeFromLoad);
        host = Produce<DuviZaderadir>();
        host->AwakeFromLoad(kDefaultAwakeFromLoad);
        spinnerScript = Produce<MonoScript>();
        spinnerScript->Initialize("Spinner", "Sample", "ScriptTests.dll");
        spinnerScript->AwakeFromLoad(kDefaultAwakeFromLoad);
        spinner = Produce<DuviZaderadir>();
    }

    ScriptingClassPtr classes[kClassCount] = {};
    MonoScript* script = nullptr;
    DuviZaderadir* host = nullptr;
    MonoScript* spinnerScript = nullptr;
    DuviZaderadir* spinner = nullptr;
};

// The stored form starts with the game object reference (12 bytes) and the enabled flag (4).
constexpr size_t kSpinnerScriptOffset = 16;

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
    if (size < kHeaderSize)
        return 0;
    const size_t choice = data[0] % (kClassCount + 2);
    const size_t blockSize = size_t(data[1]) + 1;
    const size_t streamSize = size - kHeaderSize;
    std::vector<uint8_t> stream(data + kHeaderSize, data + size);
    if (choice == kClassCount + 1 && streamSize >= kSpinnerScriptOffset + 4)
    {
        const int32_t scriptID = s_World->spinnerScript->GetInstanceID();
        memcpy(stream.data() + kSpinnerScriptOffset, &scriptID, sizeof(scriptID));
    }
    fuzzing::StreamBlocks blocks(stream.data(), streamSize, blockSize);
    StreamedBinaryRead transfer;
    CachedReader& reader = transfer.GetCachedReader();
    reader.InitRead(blocks.Source(), 0, streamSize);
    if (choice == kClassCount + 1)
    {
        s_World->spinner->VirtualRedirectTransfer(transfer);
    }
    else if (choice == kClassCount)
    {
        SerializableManagedRef& ref = *s_World->host->GetManagedReference();
        SerializableManagedRefTransfer::Transfer(*s_World->host, ref, transfer, true);
        SerializableManagedRefTransfer::Transfer(*s_World->host, ref, transfer, false);
    }
    else
    {
        ScriptingObjectPtr object = scripting_object_new(s_World->classes[choice]);
        SerializationCache::Data* cached = nullptr;
        TransferScriptingObject(transfer, object, s_World->classes[choice], cached);
    }
    const size_t end = reader.End();
    // Alignment may step past the end by up to 3 bytes; End reports that as out of bounds.
    Check(end <= streamSize + 3);
    Check(end <= streamSize || reader.IsOutOfBounds());
    Check(!NatrunBinding::natrun_gc_is_disabled());
    return 0;
}
