// Feeds arbitrary type trees and bytes to the tolerant reader of managed fields: the sample script
// (Sample.Spinner) through its component's whole stored form or as the fields of an instance, and
// the managed-field test classes of "ScriptTests.dll" (plain values, collections, nested values,
// managed references with their block, widened arrays, engine-object references, the engine's value
// types, curves and gradients). The first byte
// picks the object (low bits) and the byte order (bit 7: big-endian, read with kTransferSwapBytes),
// the second the block size of the source (1 to 256); then the stored tree (its current blob form),
// then the data. Nothing the tree or the data says is trusted: no array or list of the object holds
// more elements than the data has bytes, and the managed collector runs again after every read.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Fuzz/FuzzSupport.h"
#include "Fuzz/ManagedFuzzWorld.h"
#include "Fuzz/ObjectReadFuzzing.h"
#include "Runtime/Mono/DuviZaderadir.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/TransferScriptingObject.h"
#include "Runtime/Scripting/ManagedListLayout.h"
#include "Runtime/Scripting/NatrunBinding.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Serialize/AllowNameConversions.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/SerializedFileFormatVersion.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeIO.h"

namespace
{
using fuzzing::Check;

constexpr size_t kHeaderSize = 2;
constexpr int32_t kTypeCodeArray = 29;
struct FuzzedClass
{
    const char* nameSpace;
    const char* name;
};
const FuzzedClass kClasses[] = {
    {"Sample", "Spinner"},         {"FieldTests", "Values"},      {"FieldTests", "Collections"},
    {"FieldTests", "Holder"},      {"FieldTests", "Refs"},        {"FieldTests", "FixedHolder"},
    {"TolerantTests", "Widened"},  {"TolerantTests", "Remapped"}, {"TolerantTests", "EngineValues"},
    {"FieldTests", "NativeValues"}};
constexpr size_t kClassCount = sizeof(kClasses) / sizeof(kClasses[0]);

struct TolerantWorld
{
    TolerantWorld()
    {
        fuzzing::StartManagedWorld();
        SafeBinaryRead::InitializeStdConverters();
        RegisterAllowNameConversion("Spinner", "spin", "speed");
        for (size_t i = 0; i < kClassCount; ++i)
        {
            classes[i] = scripting_class_from_fullname("ScriptTests.dll", kClasses[i].nameSpace, kClasses[i].name);
            Check(classes[i] != nullptr);
        }
        spinnerScript = fuzzing::ProduceScript("Spinner", "Sample");
        spinner = fuzzing::ProduceObject<DuviZaderadir>();
    }

    ScriptingClassPtr classes[kClassCount] = {};
    MonoScript* spinnerScript = nullptr;
    DuviZaderadir* spinner = nullptr;
};

TolerantWorld* s_World = nullptr;

// The length of every array and list field of the object.
void CheckCollectionsFit(ScriptingObjectPtr object, size_t streamSize)
{
    std::vector<ScriptingFieldPtr> fields;
    scripting_class_get_fields(scripting_object_get_class(object), fields);
    for (ScriptingFieldPtr field : fields)
    {
        ScriptingTypePtr type = scripting_field_get_type(field);
        ScriptingClassPtr klass = scripting_class_from_type(type);
        const bool isArray = scripting_type_get_type(type) == kTypeCodeArray;
        if ((!isArray && (klass == nullptr || !Scripting::IsSystemCollectionsGenericList(klass))) ||
            (scripting_field_get_flags(field) & 0x10) != 0)
            continue;
        NatrunObject* value = *reinterpret_cast<NatrunObject**>(reinterpret_cast<char*>(object.GetBackendPointer()) +
                                                                scripting_field_get_offset(field));
        if (value == nullptr)
            continue;
        const size_t length = isArray ? scripting_array_length(ScriptingArrayPtr(value))
                                      : size_t(ManagedListLayoutOf(ScriptingObjectPtr(value)).size);
        Check(length <= streamSize);
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzing::SilenceEngineLog();
    s_World = new TolerantWorld();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < kHeaderSize)
        return 0;
    const bool bigEndian = (data[0] & 0x80) != 0;
    const size_t choice = size_t(data[0] & 0x7F) % (kClassCount + 1);
    const size_t blockSize = size_t(data[1]) + 1;
    TypeTree tree(kMemTypeTree);
    const uint8_t* cursor = data + kHeaderSize;
    if (!TypeTreeIO::ReadTypeTree(tree, cursor, data + size, kCurrentSerializeVersion, bigEndian))
        return 0;
    const size_t streamSize = size_t(data + size - cursor);
    fuzzing::StreamBlocks blocks(cursor, streamSize, blockSize);

    SafeBinaryRead transfer;
    const TransferInstructionFlags flags = bigEndian ? kTransferSwapBytes : kNoTransferInstructionFlags;
    CachedReader& cache = transfer.Init(tree.Root(), 0, int64_t(streamSize), flags, nullptr);
    cache.InitRead(blocks.Source(), 0, streamSize);
    ScriptingObjectPtr instance;
    if (choice == kClassCount)
    {
        // The component's whole form; its script stays the sample's whatever "m_Script" says.
        s_World->spinner->SetScript(s_World->spinnerScript->GetInstanceID(), ScriptingObjectPtr());
        s_World->spinner->VirtualRedirectTransfer(transfer);
        instance = s_World->spinner->GetManagedInstance();
    }
    else
    {
        ScriptingClassPtr klass = s_World->classes[choice];
        instance = scripting_object_new(klass);
        if (transfer.BeginTransfer("Base", scripting_class_get_name(klass), nullptr, true) != 0)
        {
            TransferScriptingObject(transfer, instance, klass, nullptr);
            transfer.EndTransfer();
        }
    }
    cache.End();
    if (instance)
        CheckCollectionsFit(instance, streamSize);
    Check(!NatrunBinding::natrun_gc_is_disabled());
    return 0;
}
