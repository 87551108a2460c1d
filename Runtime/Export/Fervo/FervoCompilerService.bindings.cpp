#include "Runtime/Export/Fervo/FervoCompilerService.bindings.h"

#include <cstdint>

#include "Runtime/Fervo/FervoCompilerService.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Utilities/Hash128.h"

namespace
{
using ObjectArg = ScriptingBackendNativeObjectPtrOpaque*;
using StringArg = ScriptingBackendNativeStringPtrOpaque*;

StringArg ToScriptString(const core::string& text)
{
    return scripting_string_new(text.c_str(), static_cast<unsigned>(text.size())).GetBackendPointer();
}

// static string FervoCompilerService.InitializeInternal(string path, object compilerService)
StringArg FervoCompilerService_CUSTOM_InitializeInternal(StringArg, ObjectArg)
{
    OXLEN_SCRIPTING_GUARD("InitializeInternal");
    return ToScriptString(core::string(kMemTempAlloc));
}

// static string FervoCompilerService.GetDisassembly(Delegate m, string compilerOptions)
StringArg FervoCompilerService_CUSTOM_GetDisassembly(ObjectArg, StringArg options_)
{
    Marshalling::StringMarshaller options(options_);
    return ToScriptString(FervoCompilerService::CheckRuntimeOptions(options.GetCStringOrNull()));
}

// static int FervoCompilerService.CompileAsyncDelegateMethod(object delegateMethod, string compilerOptions)
int32_t FervoCompilerService_CUSTOM_CompileAsyncDelegateMethod(ObjectArg delegate, StringArg options_)
{
    Marshalling::StringMarshaller options(options_);
    return FervoCompilerService::Get().CompileAsyncDelegateMethod(ScriptingObjectPtr(delegate),
                                                                  options.GetCStringOrNull());
}

// static void* FervoCompilerService.GetAsyncCompiledAsyncDelegateMethod(int userID)
void* FervoCompilerService_CUSTOM_GetAsyncCompiledAsyncDelegateMethod(int32_t id)
{
    return FervoCompilerService::GetAsyncCompiledAsyncDelegateMethod(id);
}

// static void* FervoCompilerService.GetOrCreateSharedMemory(ref Hash128 key, uint size_of, uint alignment)
void* FervoCompilerService_CUSTOM_GetOrCreateSharedMemory(const Hash128* key, uint32_t size, uint32_t alignment)
{
    return FervoCompilerService::Get().GetOrCreateSharedMemory(*key, size, alignment);
}

// static string FervoCompilerService.GetMethodSignature(MethodInfo method)
StringArg FervoCompilerService_CUSTOM_GetMethodSignature(ObjectArg method)
{
    return ToScriptString(FervoCompilerService::GetMethodSignature(ScriptingObjectPtr(method)));
}

// static bool FervoCompilerService.IsInitialized { get; }
unsigned char FervoCompilerService_Get_Custom_PropIsInitialized()
{
    OXLEN_SCRIPTING_GUARD("get_IsInitialized");
    return 0;
}

// static void FervoCompilerService.SetCurrentExecutionMode(uint environment), GetCurrentExecutionMode()
void FervoCompilerService_CUSTOM_SetCurrentExecutionMode(uint32_t mode)
{
    FervoCompilerService::SetCurrentExecutionMode(mode);
}

uint32_t FervoCompilerService_CUSTOM_GetCurrentExecutionMode()
{
    return FervoCompilerService::GetCurrentExecutionMode();
}

// static void FervoCompilerService.Log(byte* message, int logType, byte* filename, int lineNumber), RuntimeLog
void FervoCompilerService_CUSTOM_Log(const char* message, int32_t type, const char* file, int32_t line)
{
    DefaultFervoLogCallback(nullptr, type, message, file, line);
}

void FervoCompilerService_CUSTOM_RuntimeLog(const char* message, int32_t type, const char* file, int32_t line)
{
    DefaultFervoRuntimeLogCallback(nullptr, type, message, file, line);
}

// static bool FervoCompilerService.LoadFervoLibrary(string fullPathToLibFervoGenerated)
unsigned char FervoCompilerService_CUSTOM_LoadFervoLibrary(StringArg path_)
{
    OXLEN_SCRIPTING_GUARD("LoadFervoLibrary");
    Marshalling::StringMarshaller path(path_);
    return FervoCompilerService::Get().LoadFervoLibrary(path.GetCStringOrNull()) ? 1 : 0;
}

#define OXLEN_FERVO_CALL(name, wrapper) OXLEN_INTERNAL_CALL("Oxlen.Fervo.LowLevel.FervoCompilerService::" name, wrapper)

const InternalCallEntry kFervoCompilerServiceBindings[] = {
    OXLEN_FERVO_CALL("InitializeInternal", FervoCompilerService_CUSTOM_InitializeInternal),
    OXLEN_FERVO_CALL("GetDisassembly", FervoCompilerService_CUSTOM_GetDisassembly),
    OXLEN_FERVO_CALL("CompileAsyncDelegateMethod", FervoCompilerService_CUSTOM_CompileAsyncDelegateMethod),
    OXLEN_FERVO_CALL("GetAsyncCompiledAsyncDelegateMethod",
                     FervoCompilerService_CUSTOM_GetAsyncCompiledAsyncDelegateMethod),
    OXLEN_FERVO_CALL("GetOrCreateSharedMemory", FervoCompilerService_CUSTOM_GetOrCreateSharedMemory),
    OXLEN_FERVO_CALL("GetMethodSignature", FervoCompilerService_CUSTOM_GetMethodSignature),
    OXLEN_FERVO_CALL("get_IsInitialized", FervoCompilerService_Get_Custom_PropIsInitialized),
    OXLEN_FERVO_CALL("SetCurrentExecutionMode", FervoCompilerService_CUSTOM_SetCurrentExecutionMode),
    OXLEN_FERVO_CALL("GetCurrentExecutionMode", FervoCompilerService_CUSTOM_GetCurrentExecutionMode),
    OXLEN_FERVO_CALL("Log", FervoCompilerService_CUSTOM_Log),
    OXLEN_FERVO_CALL("RuntimeLog", FervoCompilerService_CUSTOM_RuntimeLog),
    OXLEN_FERVO_CALL("LoadFervoLibrary", FervoCompilerService_CUSTOM_LoadFervoLibrary),
};
#undef OXLEN_FERVO_CALL
} // namespace

InternalCallTable GetFervoCompilerServiceBindings()
{
    return MakeInternalCallTable(kFervoCompilerServiceBindings);
}
