#include "Runtime/Scripting/MonoManager.h"

#include <cstring>
#include <map>
#include <type_traits>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/RegisterOxlenClass.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Logging/LogPreprocessor.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/NatrunBinding.h"
#include "Runtime/Scripting/ScriptingAssemblies.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingNamespaces.h"
#include "Runtime/Scripting/ScriptingProfiler.h"
#include "Runtime/Scripting/ScriptingStackTraces.h"
#include "Runtime/Serialize/Hash128Transfer.h"
#include "Runtime/Serialize/PPtrTransfer.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferObject.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

OXLEN_IMPLEMENT_OBJECT(MonoManager, 116);

namespace
{
// Assembly kinds whose classes a lookup in the first listed assembly falls back to.
constexpr int kFallbackAssemblyKinds = 2 | 4;

// "Managed/Game.dll" is also known as "Game".
core::string ShortAssemblyName(const core::string& name)
{
    return core::string(DeletePathNameExtension(GetLastPathNameComponent(name)));
}

// A native type stored as its 32-bit persistent class id.
struct StoredTypeKey
{
    const Oxlen::Type* type = nullptr;

    friend bool operator<(const StoredTypeKey& a, const StoredTypeKey& b) { return a.type < b.type; }
};

template <typename Key>
using StoredMap = std::map<Key, Hash128, std::less<Key>, stl_allocator<std::pair<const Key, Hash128>, kMemTempAllocId>>;

ScriptingClassPtr ClassInImage(ScriptingImagePtr image, const char* nameSpace, const char* name)
{
    return image != nullptr ? scripting_class_from_name(image, nameSpace, name) : nullptr;
}
} // namespace

template <>
struct SerializeTraits<StoredTypeKey>
{
    static const char* GetTypeString() { return "Type*"; }

    template <class TransferFunction>
    static void Transfer(StoredTypeKey& key, TransferFunction& transfer)
    {
        int32_t id = key.type != nullptr ? key.type->persistentTypeID : -1;
        transfer.TransferBasicData(id);
        if (!transfer.IsReading())
            return;
        key.type = Oxlen::Type::FindTypeByPersistentTypeID(id);
        // An id of a class this build lacks keeps its hash under the placeholder type.
        if (key.type == nullptr && id != -1)
            key.type = Oxlen::Type::GetDeserializationStubForPersistentTypeID(id);
    }
};

MonoManager::MonoManager(MemLabelId label, ObjectCreationMode mode)
    : ScriptingManager(label, mode), m_AssemblyIndexByName(kMemHashMap)
{
}

MonoManager::~MonoManager()
{
    m_ShuttingDown = true;
    RegisterLogPreprocessor(nullptr);
    ClearCommonScriptingClasses(GetCommonClasses());
}

template <class TransferFunction>
void MonoManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);

    // Each table goes through a copy of what it holds, so that a field the tolerant reader does not
    // find leaves its table as it was. The hash tables hold no references.
    if constexpr (!std::is_same_v<TransferFunction, RemapPPtrTransfer>)
    {
        StoredMap<Hash128> scriptHashes;
        StoredMap<StoredTypeKey> typeHashes;
        for (const auto& entry : GetScriptHashes())
            scriptHashes.emplace(entry.first, entry.second);
        for (const auto& entry : GetTypeHashes())
            typeHashes.emplace(StoredTypeKey{entry.first}, entry.second);
        transfer.Transfer(scriptHashes, "m_ScriptHashes");
        transfer.Transfer(typeHashes, "m_RuntimeClassHashes");
        if (transfer.IsReading())
        {
            ScriptHashes& scripts = GetScriptHashes();
            scripts.clear();
            for (const auto& entry : scriptHashes)
                scripts.push_unsorted(entry.first, entry.second);
            scripts.sort_clear_duplicates();
            // Sorted by type pointer: the stored order of the ids says nothing about it.
            TypeHashes& types = GetTypeHashes();
            types.clear();
            for (const auto& entry : typeHashes)
                types.push_unsorted(entry.first.type, entry.second);
            types.sort_clear_duplicates();
        }
    }

    MonoScriptManager::Scripts& listed = GetMonoScriptManager().GetRuntimeScripts();
    if constexpr (std::is_same_v<TransferFunction, RemapPPtrTransfer>)
    {
        // A walk that only visits references (the asset collector's, on several threads at once and
        // while the managed world is stopped) neither copies the list nor rebuilds it.
        if (!transfer.IsReadingPPtr())
        {
            for (PPtr<MonoScript> script : listed)
                transfer.Transfer(script, "data");
            return;
        }
    }
    dynamic_array<PPtr<MonoScript>> scripts(kMemTempAlloc);
    scripts.assign_range(listed.begin(), listed.end());
    transfer.TransferWithTypeString(scripts, "m_Scripts", "set");
    if (!transfer.IsWriting())
    {
        // Read or remapped: the registry searches the list in ascending instance-id order.
        listed.clear();
        for (const PPtr<MonoScript>& script : scripts)
            listed.push_unsorted(script);
        listed.sort_clear_duplicates();
    }
}

OXLEN_IMPLEMENT_OBJECT_SERIALIZE(MonoManager)

void MonoManager::AwakeFromLoad(AwakeFromLoadMode)
{
    // Loading puts a manager into its slot only once it is awake, but the class lookups below go
    // through the slot.
    if (GetManagerPtrFromContext(ManagerContext::kMonoManager) == nullptr)
        SetManagerPtrInContext(ManagerContext::kMonoManager, this);
    if (profiling::ScriptingProfiler* profiler = profiling::GetScriptingProfiler())
        profiler->UpdateRegisteredScriptingEvents();
    LoadAssemblies();
    RebuildCommonScriptingClasses();
    RebuildNativeTypeToScriptingClass();
    RegisterLogPreprocessor(&ExtractStacktrace);
    if (profiling::ScriptingProfiler* profiler = profiling::GetScriptingProfiler())
        profiler->LookupIgnoreAttributeClass();
    ProfilerCallbackInvoke<CallbackArray, &GlobalCallbacks::registerTransferFunctionScriptingTraits>::Invoke(
        "registerTransferFunctionScriptingTraits.Invoke");
}

void MonoManager::LoadAssemblies()
{
    const ScriptingAssemblies& assemblies = GetScriptingAssemblies();
    dynamic_array<ScriptingImagePtr>& images = GetImages();
    images.resize_initialized(assemblies.names.size(), nullptr);
    for (size_t i = 0; i < assemblies.names.size(); ++i)
    {
        const core::string& name = assemblies.names[i];
        if (name.empty())
            continue;
        const NatrunAssembly* assembly =
            NatrunBinding::natrun_domain_assembly_open(NatrunBinding::natrun_domain_get(), name.c_str());
        if (assembly == nullptr)
            continue;
        images[i] = NatrunBinding::natrun_assembly_get_image(assembly);
        if (images[i] == nullptr)
            continue;
        m_AssemblyIndexByName.insert(name, static_cast<int>(i));
        m_AssemblyIndexByName.insert(ShortAssemblyName(name), static_cast<int>(i));
    }

    ScriptingExceptionPtr exception;
    ScriptingInvocation synchronizationContext(
        GetCoreScriptingClasses().oxlenSynchronizationContextInitializeSynchronizationContext);
    if (synchronizationContext.method != nullptr)
        synchronizationContext.Invoke(&exception);
    ScriptingInvocation catcher(kEngineAssemblyName, kEngineNameSpace, "UnhandledExceptionHandler",
                                "RegisterUECatcher");
    catcher.InvokeChecked(&exception);
}

void MonoManager::RebuildCommonScriptingClasses()
{
    CommonScriptingClasses& classes = GetCommonClasses();
    ClearCommonScriptingClasses(classes);
    FillCommonScriptingClasses(classes);
    ScriptingMethodPtr setProjectFolder = GetCoreScriptingClasses().stackTraceUtilitySetProjectFolder;
    if (setProjectFolder == nullptr)
        return;
    core::string folder = GetFileSystem().CurrentDirectory();
    if (!folder.empty())
        folder.append("/");
    ConvertSeparatorsToPlatform(folder);
    ScriptingInvocation invocation(setProjectFolder);
    invocation.Arguments().AddString(std::string_view(folder.c_str(), folder.size()));
    ScriptingExceptionPtr exception;
    invocation.Invoke(&exception);
}

ScriptingClassPtr MonoManager::GetScriptingClass(const char* assembly, const char* nameSpace, const char* name) const
{
    if (std::strcmp(assembly, "mscorlib.dll") == 0 || std::strcmp(assembly, "mscorlib") == 0)
        return scripting_class_from_name(scripting_get_corlib(), nameSpace, name);
    const auto found = m_AssemblyIndexByName.find(core::string(assembly, kMemTempAlloc));
    if (found == m_AssemblyIndexByName.end())
        return nullptr;
    const int index = found->second;
    ScriptingClassPtr klass = ClassInImage(GetImage(index), nameSpace, name);
    if (klass != nullptr || index != 0)
        return klass;
    for (int i = 1; i < GetAssemblyCount(); ++i)
    {
        if ((GetAssemblyType(i) & kFallbackAssemblyKinds) == 0)
            continue;
        if (ScriptingClassPtr fallback = ClassInImage(GetImage(i), nameSpace, name))
            return fallback;
    }
    return nullptr;
}

int MonoManager::GetAssemblyIndexFromImage(ScriptingImagePtr image) const
{
    for (int i = 0; i < GetAssemblyCount(); ++i)
    {
        if (GetImage(i) == image)
            return i;
    }
    return -1;
}

MonoManager& GetMonoManager()
{
    return *GetMonoManagerPtr();
}

MonoManager* GetMonoManagerPtr()
{
    return static_cast<MonoManager*>(GetManagerPtrFromContext(ManagerContext::kMonoManager));
}
