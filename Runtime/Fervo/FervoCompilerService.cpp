#include "Runtime/Fervo/FervoCompilerService.h"

#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <sys/stat.h>

#include "External/platkit/Platkit_DynamicLibrary.h"
#include "External/platkit/Platkit_ErrorState.h"
#include "PlatformDependent/iPhonePlayer/HostCallouts.h"
#include "Runtime/Allocator/ForwardLinearAllocator.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Containers/HashMap.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/FervoAbort.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Threads/AutoReadWriteLockT.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/ReadWriteSpinLock.h"
#include "Runtime/Threads/ThreadSpecificValue.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/HashFunctions.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
using namespace OxlenClassic;

constexpr const char* kFervoSource = "./Runtime/Fervo/Fervo";
constexpr const char* kDllImportPrefix = "#dllimport:";

struct SharedMemoryInfo
{
    void* block;
    uint32_t size;
    uint32_t alignment;
};

ThreadSpecificValue<unsigned int> s_FervoExecutionEnvironment;

typedef core::hash_map<int, void*> CompilerCache;
// Request id -> compiled function, null while pending.
CompilerCache* gCompilerCache = nullptr;
std::atomic<int> gCompilerID{0};
ReadWriteSpinLock gCompilerCacheLock;

// The path with every symbolic link and "." or ".." resolved; empty when it names nothing.
core::string RealPath(const char* path)
{
    char resolved[PATH_MAX];
    if (realpath(path, resolved) == nullptr)
        return core::string(kMemTempAlloc);
    return core::string(resolved, kMemTempAlloc);
}

void RegisterICallWithFervo(const char* name, const void* function)
{
    FervoCompilerService::Get().RegisterInternalFunction(name, function);
}

void DelegateFervoCompileCallback(void* userData, int status, void* function)
{
    if (status != kFervoCompileStatusFound)
        return;
    AutoWriteLockT<ReadWriteSpinLock> lock(gCompilerCacheLock);
    const auto found = gCompilerCache->find(static_cast<int>(reinterpret_cast<intptr_t>(userData)));
    if (found != gCompilerCache->end())
        found->second = function;
}

// Built at start-up so that every internal call registered later reaches the function table.
void CreateFervoCompilerService(void*)
{
    FervoCompilerService::Get();
}

RegisterRuntimeInitializeAndCleanup s_FervoCompilerServiceRecord(CreateFervoCompilerService, nullptr, 0);

// Compiled delegates of the unloading domain must not be handed out to the next one. Removed at
// clean-up, so that a restarted runtime registers it once.
void RegisterCachedDelegateCleanup(void*)
{
    GlobalCallbacks::Get().beforeDomainUnload.Register(&FervoCompilerService::CleanupAllCachedDelegates);
}

void UnregisterCachedDelegateCleanup(void*)
{
    GlobalCallbacks::Get().beforeDomainUnload.Unregister(&FervoCompilerService::CleanupAllCachedDelegates);
}

RegisterRuntimeInitializeAndCleanup s_FervoCachedDelegatesRecord(RegisterCachedDelegateCleanup,
                                                                 UnregisterCachedDelegateCleanup, 0);
} // namespace

struct FervoCompilerService::InternalData
{
    InternalData()
        : internalFunctions(kMemManager), loadedLibraryPaths(kMemManager), sharedMemory(kMemManager),
          sharedMemoryAllocator(256, kMemManager), loadedLibraries(kMemManager)
    {
    }

    core::hash_map<core::string, const void*> internalFunctions;
    // Real path -> library.
    core::hash_map<core::string, Platkit_DynamicLibrary_Handle> loadedLibraryPaths;
    core::hash_map<Hash128, SharedMemoryInfo> sharedMemory;
    Mutex sharedMemoryMutex;
    ForwardLinearAllocator sharedMemoryAllocator;
    // In load order.
    dynamic_array<Platkit_DynamicLibrary_Handle> loadedLibraries;
    Mutex compileMutex;
    bool librariesAttempted = false;
};

FervoCompilerService& FervoCompilerService::Get()
{
    // Never destroyed: compiled code may call into it until the process ends.
    static FervoCompilerService* service = OXLEN_NEW(FervoCompilerService, kMemManager)();
    return *service;
}

FervoCompilerService::FervoCompilerService() : m_Data(OXLEN_NEW(InternalData, kMemManager)())
{
    gCompilerCache = OXLEN_NEW(CompilerCache, kMemManager)(kMemManager);
    scripting_add_icall_registration_callback(&RegisterICallWithFervo);
    RegisterInternalFunction("fervo_abort", reinterpret_cast<const void*>(&fervo_abort));
    RegisterInternalFunction("fervo_get_dispatch_info", reinterpret_cast<const void*>(&fervo_get_dispatch_info));
}

void FervoCompilerService::RegisterInternalFunction(const char* name, const void* function)
{
    m_Data->internalFunctions.insert_or_assign(core::string(name, kMemManager), function);
}

const void* FervoCompilerService::NativeGetExternalFunctionPointerCallback(const char* name)
{
    if (strncmp(name, kDllImportPrefix, strlen(kDllImportPrefix)) == 0)
    {
        DebugStringToFileFormatted(kLogModeError, kFervoSource, 523,
                                   "Unable to load plugin function `%s`. Plugins are not supported by this platform",
                                   name);
        return nullptr;
    }
    const auto& functions = Get().m_Data->internalFunctions;
    const auto found = functions.find(core::string(name, kMemTempAlloc));
    if (found == functions.end())
    {
        DebugStringToFileFormatted(kLogModeError, kFervoSource, 531, "Unable to find internal function `%s`", name);
        return nullptr;
    }
    return found->second;
}

core::string FervoCompilerService::GetFrameworksFolder()
{
    core::string folder(OxlenDataBundleDir(), kMemTempAlloc);
    folder.append("/Frameworks");
    return folder;
}

bool FervoCompilerService::LoadFervoLibrary(const char* path)
{
    if (path == nullptr)
        return false;
    // Only the game's own compiled code runs: a library must lie inside the Frameworks folder,
    // links and ".." resolved.
    const core::string real = RealPath(path);
    core::string frameworks = RealPath(GetFrameworksFolder().c_str());
    frameworks.append("/");
    if (real.empty() || frameworks.size() == 1 || real.compare(0, frameworks.size(), frameworks) != 0)
    {
        DebugStringToFileFormatted(kLogModeError, kFervoSource, 0,
                                   "Refusing to load the Fervo library '%s': compiled job code is loaded only from "
                                   "'%s'",
                                   path, GetFrameworksFolder().c_str());
        return false;
    }

    Platkit_ErrorState error{};
    const auto loaded = m_Data->loadedLibraryPaths.find(real);
    const bool reload = loaded != m_Data->loadedLibraryPaths.end();
    const Platkit_DynamicLibrary_Handle library =
        reload ? loaded->second : Platkit_DynamicLibrary_OpenUtf8(real.c_str(), &error);
    if (error.code != Platkit_ErrorCode::Success)
        return false;
    auto* initialize = reinterpret_cast<FervoInitializeFunction*>(
        Platkit_DynamicLibrary_GetFunction(library, "fervo.initialize", &error));
    if (initialize == nullptr)
        return false;
    initialize(&NativeGetExternalFunctionPointerCallback);
    if (!reload)
    {
        m_Data->loadedLibraries.push_back(library);
        m_Data->loadedLibraryPaths.insert(core::string(real, kMemManager), library);
    }
    return true;
}

bool FervoCompilerService::AttemptLoadAdditionalFervoLibrary(const char* name)
{
    core::string path = GetFrameworksFolder();
    path.append("/");
    path.append(name);
    path.append(".bundle");
    struct stat status;
    return stat(path.c_str(), &status) == 0 && LoadFervoLibrary(path.c_str());
}

void FervoCompilerService::AttemptLoadGeneratedLibraries()
{
    AttemptLoadAdditionalFervoLibrary("lib_fervo_generated");
    for (int group = 0;; ++group)
    {
        int index = 0;
        char name[64];
        for (;; ++index)
        {
            snprintf(name, sizeof(name), "lib_fervo_%d_%d", group, index);
            if (!AttemptLoadAdditionalFervoLibrary(name))
                break;
        }
        if (index == 0)
            break;
    }
    m_Data->librariesAttempted = true;
}

core::string FervoCompilerService::EncodeMethodToString(ScriptingMethodPtr method)
{
    core::string text =
        scripting_type_get_assembly_qualified_name(scripting_class_get_type(scripting_method_get_class(method)));
    text.append("::");
    text.append(scripting_method_get_name(method));
    text.append("(");
    for (int i = 0;; ++i)
    {
        ScriptingTypePtr type = scripting_method_get_nth_argumenttype(method, i);
        if (type == nullptr)
            break;
        if (i > 0)
            text.append("|");
        text.append(scripting_type_get_assembly_qualified_name(type));
    }
    text.append(")");
    return text;
}

core::string FervoCompilerService::GetMethodSignature(ScriptingObjectPtr methodObject)
{
    ScriptingMethodPtr method = methodObject ? scripting_method_get_from_reflection(methodObject) : nullptr;
    return method != nullptr ? EncodeMethodToString(method) : core::string(kMemTempAlloc);
}

void FervoCompilerService::CompileAsync(ScriptingMethodPtr method, void* userData, int, FervoCompileCallback* callback,
                                        FervoLogCallback*, const char*)
{
    Mutex::AutoLock lock(m_Data->compileMutex);
    if (!m_Data->librariesAttempted)
        AttemptLoadGeneratedLibraries();
    if (m_Data->loadedLibraries.empty())
        return;
    const core::string signature = EncodeMethodToString(method);
    const core::string symbol = Hash128ToString(ComputeHash128(signature.c_str(), signature.size()), kMemTempAlloc);
    for (Platkit_DynamicLibrary_Handle library : m_Data->loadedLibraries)
    {
        Platkit_ErrorState error{};
        if (void* function = Platkit_DynamicLibrary_GetFunction(library, symbol.c_str(), &error))
        {
            callback(userData, kFervoCompileStatusFound, function);
            return;
        }
    }
}

void FervoCompilerService::CompileAsync(ScriptingObjectPtr delegate, void* userData, int options,
                                        FervoCompileCallback* callback, FervoLogCallback* logCallback,
                                        const char* extraOptions)
{
    ScriptingMethodPtr getMethod =
        delegate ? scripting_class_get_method_from_name(scripting_object_get_class(delegate), "get_Method", -1)
                 : nullptr;
    if (getMethod == nullptr)
    {
        if (logCallback != nullptr)
            logCallback(userData, kFervoLogTypeError,
                        "The passed object to FervoCompilerService::CompileAsync is not a delegate", nullptr, 0);
        return;
    }
    ScriptingInvocation invocation(delegate, getMethod);
    ScriptingExceptionPtr exception;
    ScriptingObjectPtr methodObject = invocation.Invoke(&exception);
    if (exception.IsSet() || !methodObject)
    {
        if (logCallback != nullptr)
            logCallback(
                userData, kFervoLogTypeError,
                "Unable to get the target Method from the delegate Object in FervoCompilerService::CompileAsync",
                nullptr, 0);
        return;
    }
    if (ScriptingMethodPtr method = scripting_method_get_from_reflection(methodObject))
        CompileAsync(method, userData, options, callback, logCallback, extraOptions);
}

void* FervoCompilerService::GetOrCreateSharedMemory(const Hash128& key, uint32_t size, uint32_t alignment)
{
    if (size == 0)
        return nullptr;
    if (alignment == 0)
        alignment = 4;
    Mutex::AutoLock lock(m_Data->sharedMemoryMutex);
    const auto found = m_Data->sharedMemory.find(key);
    if (found != m_Data->sharedMemory.end())
        return found->second.size == size && found->second.alignment == alignment ? found->second.block : nullptr;
    void* block = m_Data->sharedMemoryAllocator.allocate(size, alignment);
    memset(block, 0, size);
    m_Data->sharedMemory.insert(key, SharedMemoryInfo{block, size, alignment});
    return block;
}

int FervoCompilerService::CompileAsyncDelegateMethod(ScriptingObjectPtr delegate, const char* extraOptions)
{
    const int id = gCompilerID.fetch_add(1);
    {
        AutoWriteLockT<ReadWriteSpinLock> lock(gCompilerCacheLock);
        gCompilerCache->insert_or_assign(id, nullptr);
    }
    CompileAsync(delegate, reinterpret_cast<void*>(static_cast<intptr_t>(id)), 32, &DelegateFervoCompileCallback,
                 &DefaultFervoLogCallback, extraOptions);
    return id;
}

void* FervoCompilerService::GetAsyncCompiledAsyncDelegateMethod(int id)
{
    Get();
    AutoReadLockT<ReadWriteSpinLock> lock(gCompilerCacheLock);
    const auto found = gCompilerCache->find(id);
    return found != gCompilerCache->end() ? found->second : nullptr;
}

void FervoCompilerService::CleanupAllCachedDelegates()
{
    Get();
    AutoWriteLockT<ReadWriteSpinLock> lock(gCompilerCacheLock);
    *gCompilerCache = CompilerCache(kMemManager);
}

core::string FervoCompilerService::CheckRuntimeOptions(const char* options)
{
    const std::string_view text(options != nullptr ? options : "");
    const std::string_view nativeApi("$is_native_api_available ");
    const std::string_view protocol("$request_set_protocol_version_editor ");
    if (text.rfind(nativeApi) == 0)
    {
        const std::string_view rest = text.substr(nativeApi.size());
        if (rest == "LoadFervoLibrary" || rest == "FervoManagedDebuggerPluginV1")
            return core::string("True", kMemTempAlloc);
    }
    if (text.rfind(protocol) == 0)
        return core::string("0", kMemTempAlloc);
    return core::string(kMemTempAlloc);
}

void FervoCompilerService::SetCurrentExecutionMode(uint32_t mode)
{
    s_FervoExecutionEnvironment = mode;
}

uint32_t FervoCompilerService::GetCurrentExecutionMode()
{
    return s_FervoExecutionEnvironment;
}

uint32_t fervo_get_dispatch_info()
{
    return FervoCompilerService::GetCurrentExecutionMode();
}

namespace
{
void LogWithModes(const int (&modes)[4], int type, const char* message, const char* file, int line)
{
    const int mode = type >= 0 && type < 3 ? modes[type] : modes[3];
    DebugStringToFile(message != nullptr ? message : "", file != nullptr ? file : "", line, -1, mode);
}
} // namespace

void DefaultFervoLogCallback(void*, int type, const char* message, const char* file, int line)
{
    static constexpr int kModes[4] = {0x40400, 0x41000, 0x40800, 0x40000};
    LogWithModes(kModes, type, message, file, line);
}

void DefaultFervoRuntimeLogCallback(void*, int type, const char* message, const char* file, int line)
{
    static constexpr int kModes[4] = {0x400400, 0x400200, 0x400100, 0x400000};
    LogWithModes(kModes, type, message, file, line);
}
