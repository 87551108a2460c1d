// Feeds arbitrary text to the JSON reading of managed objects, as scripts' JsonUtility.FromJson
// does it: one of the test classes of "ScriptTests.dll" (plain values, arrays, lists, nested
// objects and structs, engine-object references, a fixed buffer, [SerializeReference] fields with
// the "references" list that follows them, serialization callbacks) is read from the text, into a
// new object and into an existing one, and the result is written back to JSON and read again. The
// first byte picks the class; the rest is the text. The managed collector must be enabled again
// after every read. The assemblies come from the data folder the environment names
// (OXLEN_NATRUN_DATA_FOLDER), else from the build tree's ScriptTestData/Managed.
#include <cstddef>
#include <cstdint>

#include "Fuzz/FuzzSupport.h"
#include "Fuzz/ManagedFuzzWorld.h"
#include "Modules/JSONSerialize/JSONSerializeModule.h"
#include "Modules/JSONSerialize/JSONUtility.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/TransferFunctionScriptingTraits.h"
#include "Runtime/Scripting/NatrunBinding.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingExceptionPtr.h"

namespace
{
using fuzzing::Check;

const char* const kClasses[] = {"Refs", "Collections", "Values", "Holder", "FixedHolder", "Enums", "RefChained"};
constexpr size_t kClassCount = sizeof(kClasses) / sizeof(kClasses[0]);

// The engine of the managed fuzz targets, with the JSON module's hooks.
struct ManagedWorld
{
    ManagedWorld()
    {
        InitializeJSONSerializeModule();
        fuzzing::StartManagedWorld();
        Check(GetScriptingTraitsForTransferType(kTransferTypeJSONRead) != nullptr);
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
    Check(FromJsonInternal(json, existing, klass, &overwriting) ==
          (overwriting.IsSet() ? ScriptingObjectPtr() : existing));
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
