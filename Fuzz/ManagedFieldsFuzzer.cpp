// Feeds arbitrary bytes to the raw reader of managed fields: one of the test classes of
// "ScriptTests.dll" (fields, curves and gradients, [SerializeReference] fields and the references
// block that follows them; a script component's script reference and hosted fields; the sample
// script's component through its whole stored form, its script reference patched to the sample's
// script so that its fields are reached), read straight into managed memory. The first byte picks
// the class, the second the block size of the source (1 to 256); the rest is the stream. No count
// in the data is trusted: a read never runs more than alignment past the stream, and the managed
// collector runs again after every read. The engine is that of ManagedFuzzWorld.h.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Fuzz/FuzzSupport.h"
#include "Fuzz/ManagedFuzzWorld.h"
#include "Fuzz/ObjectReadFuzzing.h"
#include "Runtime/Mono/DuviZaderadir.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializableManagedRefTransfer.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCache.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/TransferScriptingObject.h"
#include "Runtime/Scripting/NatrunBinding.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"

namespace
{
using fuzzing::Check;

constexpr size_t kHeaderSize = 2;
const char* const kClasses[] = {"Refs", "Collections", "Values", "Holder", "FixedHolder", "Enums", "NativeValues"};
constexpr size_t kClassCount = sizeof(kClasses) / sizeof(kClasses[0]);

struct ManagedWorld
{
    ManagedWorld()
    {
        fuzzing::StartManagedWorld();
        for (size_t i = 0; i < kClassCount; ++i)
        {
            classes[i] = scripting_class_from_fullname("ScriptTests.dll", "FieldTests", kClasses[i]);
            Check(classes[i] != nullptr);
        }
        script = fuzzing::ProduceScript("Hosted", "FieldTests");
        host = fuzzing::ProduceObject<DuviZaderadir>();
        host->AwakeFromLoad(kDefaultAwakeFromLoad);
        spinnerScript = fuzzing::ProduceScript("Spinner", "Sample");
        spinner = fuzzing::ProduceObject<DuviZaderadir>();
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
