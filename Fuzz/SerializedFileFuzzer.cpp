// Feeds arbitrary bytes to the serialized-file reader as a file: opened from a stream of the input
// (any format version, either byte order, with or without type trees), then each of its objects of
// a registered class read into an object of that class (game objects, components and the tag
// manager into shared ones, any other class into a fresh object, destroyed afterwards), through the
// streamed or the type-tree-driven reader as the file decides. The first byte chooses the
// opening option (bit 0: kLoadHiddenFromAnyEngineVersion) and how many bytes before the file belong
// to no one (the other bits: the read offset, 0 to 127); the second the block size of the source
// (1 to 256). Then the stream. The source's blocks point into the input, which has exactly the
// stream's size, so a read past the stream's end is seen. Nothing the file says may be trusted: an
// opened file keeps its objects inside the bytes it was given and their types inside its type
// records, every query answers about those objects only, a read either succeeds or fails without
// reading outside the object, and a game object holds no unresolved component. References in this
// file resolve to the three objects in turn, so that the direct pointers between them are followed.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Fuzz/FuzzSupport.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectDestruction.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/BaseClasses/Type.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Serialize/LocalSerializedObjectIdentifier.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/PersistentTypeIDRemapping.h"
#include "Runtime/Serialize/ResourceImage.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
using fuzzing::Check;

constexpr size_t kHeaderSize = 2;
// Reads per input: enough for every object of a small file, few enough that a table of thousands
// of tiny objects does not make one input slow.
constexpr size_t kMaxObjectReads = 64;
// Opening a file may register a stub type per persistent id it names; a fresh registry now and then
// keeps a long run's memory flat.
constexpr int kInputsPerRegistry = 5000;

// The registries, the numbered classes, the remapping of retired ids and the objects read into.
class Engine
{
public:
    Engine()
    {
        RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
        RegisterAllClasses();
        TypeManager::Get().InitializeAllTypes();
        SerializedFileManager::Initialize();
        gameObject = Produce<GameObject>();
        component = Produce<Oxlen::Component>();
        tagManager = Produce<TagManager>();
    }

    ~Engine()
    {
        DestroySingleObject(gameObject);
        DestroySingleObject(component);
        DestroySingleObject(tagManager);
        SerializedFileManager::Cleanup();
        RegisterRuntimeInitializeAndCleanup::ExecuteCleanup();
    }

    // The object of the class `type` is, or null.
    Object* Target(const Oxlen::Type* type) const
    {
        if (type == TypeOf<GameObject>())
            return gameObject;
        if (type == TypeOf<Oxlen::Component>())
            return component;
        if (type == TypeOf<TagManager>())
            return tagManager;
        return nullptr;
    }

    void CheckRead(const Object* object) const
    {
        if (object == gameObject)
        {
            for (int i = 0; i < gameObject->GetComponentCount(); ++i)
                Check(gameObject->GetComponentPtrAtIndex(i) == component);
        }
        else if (object == component)
        {
            Check(component->GetGameObjectPtr() == nullptr || component->GetGameObjectPtr() == gameObject);
        }
        else
        {
            Check(tagManager->GetSortingLayerUniqueIDFromValue(0) == 0);
        }
    }

    GameObject* gameObject = nullptr;
    Oxlen::Component* component = nullptr;
    TagManager* tagManager = nullptr;

private:
    template <typename T>
    static T* Produce()
    {
        Object* object = Object::Produce(TypeOf<Object>(), TypeOf<T>(), 0, kMemBaseObject, kCreateRegistered);
        Check(object != nullptr);
        return static_cast<T*>(object);
    }
};

Engine* s_Engine = nullptr;
int s_InputsLeft = 0;

void RestartEngine()
{
    if (s_InputsLeft-- > 0)
        return;
    delete s_Engine;
    s_Engine = new Engine();
    s_InputsLeft = kInputsPerRegistry;
}

// {0, n} is one of the three objects, by n; references to other files resolve to nothing.
void FuzzToInstanceID(const LocalSerializedObjectIdentifier& identifier, int32_t& instanceID)
{
    instanceID = 0;
    if (identifier.localSerializedFileIndex != 0 || identifier.localIdentifierInFile == 0)
        return;
    const Object* objects[] = {s_Engine->gameObject, s_Engine->component, s_Engine->tagManager};
    instanceID = objects[uint64_t(identifier.localIdentifierInFile) % 3]->GetInstanceID();
}

void FuzzToLocal(int32_t, LocalSerializedObjectIdentifier& identifier)
{
    identifier = LocalSerializedObjectIdentifier();
}

const LocalIdentifierConversions kConversions = {&FuzzToLocal, &FuzzToInstanceID};

// The file's promises about what it opened.
void CheckOpened(const SerializedFile& file, size_t streamSize)
{
    Check(file.GetReadOffset() + file.GetReadableSize() <= streamSize);
    const size_t typeCount = file.GetTypes().size();
    for (const auto& entry : file.GetObjects())
    {
        const SerializedFile::ObjectInfo& info = entry.second;
        Check(info.byteStart <= file.GetReadableSize() && info.byteSize <= file.GetReadableSize() - info.byteStart);
        Check(info.typeID < typeCount);
    }
    for (const LocalSerializedObjectIdentifier& script : file.GetScriptTypes())
        Check(script.localSerializedFileIndex >= 0 &&
              size_t(script.localSerializedFileIndex) <= file.GetExternalRefs().size());

    dynamic_array<long long> ids(kMemTempAlloc);
    dynamic_array<const SerializedFile::ObjectInfo*> infos(kMemTempAlloc);
    file.GetAllFileIDs(ids, &infos);
    Check(ids.size() == infos.size() && ids.size() <= file.GetObjects().size());
    dynamic_array<long long> sorted(kMemTempAlloc);
    dynamic_array<const SerializedFile::ObjectInfo*> sortedInfos(kMemTempAlloc);
    file.GetAllFileIDsByteSorted(sorted, &sortedInfos);
    Check(sorted.size() == sortedInfos.size() && sorted.size() <= file.GetObjects().size());
    for (size_t i = 1; i < sortedInfos.size(); ++i)
        Check(sortedInfos[i - 1]->byteStart < sortedInfos[i]->byteStart);
}

void ReadObjects(const SerializedFile& file)
{
    size_t reads = 0;
    for (const auto& entry : file.GetObjects())
    {
        const Oxlen::Type* type = nullptr;
        LocalSerializedObjectIdentifier script;
        MemLabelId label;
        Check(file.GetProduceData(entry.first, type, script, label));
        // Objects of the three classes are read into the shared ones; any other registered class
        // that can be produced into a fresh object, destroyed after the read.
        Object* target = s_Engine->Target(type);
        Object* fresh = nullptr;
        if (target == nullptr && type != nullptr &&
            Oxlen::Type::FindTypeByPersistentTypeID(type->persistentTypeID) == type)
            target = fresh = Object::Produce(TypeOf<Object>(), type, 0, kMemBaseObject, kCreateRegistered);
        if (target == nullptr)
            continue;
        if (reads++ == kMaxObjectReads)
        {
            if (fresh != nullptr)
                DestroySingleObject(fresh);
            break;
        }
        const TypeTree* stored = nullptr;
        bool byTypeTree = false;
        const bool read = file.ReadObject(entry.first, kCreateRegistered, true, &stored, &byTypeTree, *target,
                                          *file.GetCacheReader());
        if (fresh != nullptr)
            DestroySingleObject(fresh);
        else if (read)
            s_Engine->CheckRead(target);
        // Whatever a failed read left in a shared object is read over by the next one.
    }
    // A path id the file does not hold is no object.
    const TypeTree* stored = nullptr;
    Check(
        file.GetObjects().find(0) != file.GetObjects().end() ||
        !file.ReadObject(0, kCreateRegistered, true, &stored, nullptr, *s_Engine->gameObject, *file.GetCacheReader()));
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzing::SilenceEngineLog();
    SafeBinaryRead::InitializeStdConverters();
    SetLocalIdentifierConversions(&kConversions);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < kHeaderSize)
        return 0;
    RestartEngine();
    const TransferInstructionFlags options =
        (data[0] & 1) != 0 ? SerializedFile::kLoadHiddenFromAnyEngineVersion : kNoTransferInstructionFlags;
    const size_t offset = data[0] >> 1;
    const size_t blockSize = size_t(data[1]) + 1;
    uint8_t* stream = const_cast<uint8_t*>(data + kHeaderSize);
    const size_t streamSize = size - kHeaderSize;

    std::vector<uint8_t*> blocks;
    for (size_t start = 0; start < streamSize; start += blockSize)
        blocks.push_back(stream + start);
    SerializedFile* file = OXLEN_NEW(SerializedFile, kMemSerialization)(kMemSerialization);
    CacheReaderBase* reader = OXLEN_NEW(MemoryCacherReadBlocks, kMemSerialization)(
        blocks.empty() ? nullptr : blocks.data(), int(streamSize), blockSize);
    ResourceImageGroup images;
    const SerializedFileLoadError result =
        file->InitializeRead("fuzz.assets", images, 0, false, options, offset, SerializedFile::kReadToEnd, reader);
    if (result == kSerializedFileLoadErrorNone)
    {
        Check(file->GetReadOffset() == offset);
        CheckOpened(*file, streamSize);
        ReadObjects(*file);
    }
    file->Release();
    return 0;
}
