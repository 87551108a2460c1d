#pragma once
// The native half of the job-code compiler: in the player nothing is compiled. The game ships
// libraries of code compiled ahead of time from script methods, each exporting "fervo.initialize"
// and one function per method under the hash text of the method's signature. The service loads
// those libraries from the application's "Frameworks" folder, finds a method's compiled function
// and hands it to the requester through a callback. It also serves the compiled code: the engine
// functions it may call by name, memory blocks shared with scripts keyed by a Hash128, a per-thread
// execution mode, and log functions.
#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/ScriptingTypes.h"

struct Hash128;

enum FervoLogType : int32_t
{
    kFervoLogTypeLog = 0,
    kFervoLogTypeWarning = 1,
    kFervoLogTypeError = 2,
};

// The compile status that delivers a function.
constexpr int kFervoCompileStatusFound = 32;

typedef void FervoCompileCallback(void* userData, int status, void* function);
typedef void FervoLogCallback(void* userData, int type, const char* message, const char* file, int line);
// What every compiled library's "fervo.initialize" receives: the engine function of a name, or null.
typedef const void* FervoExternalFunctionLookup(const char* name);
typedef void FervoInitializeFunction(FervoExternalFunctionLookup* lookup);

class FervoCompilerService
{
public:
    static FervoCompilerService& Get();

    // The delegate's target method, then as below; the options are not interpreted in the player.
    void CompileAsync(ScriptingObjectPtr delegate, void* userData, int options, FervoCompileCallback* callback,
                      FervoLogCallback* logCallback, const char* extraOptions);
    // Calls `callback` with kFervoCompileStatusFound before returning when the method has compiled
    // code; nothing otherwise. The generated libraries are looked for on the first request.
    void CompileAsync(ScriptingMethodPtr method, void* userData, int options, FervoCompileCallback* callback,
                      FervoLogCallback* logCallback, const char* extraOptions);

    // Inserts or replaces an engine function that compiled code may call.
    void RegisterInternalFunction(const char* name, const void* function);
    // The lookup handed to the libraries: "#dllimport:" names and unknown names log an error and
    // give null.
    static const void* NativeGetExternalFunctionPointerCallback(const char* name);

    // Loads a compiled library from the application's "Frameworks" folder and initialises it; a path
    // elsewhere is refused with an error. A library loaded before stays where it is and is
    // initialised again, so that functions handed out from it stay valid.
    bool LoadFervoLibrary(const char* path);

    // The zeroed block of a key: null for size 0 and for a key asked for again with another size or
    // alignment (0 means 4). Blocks live as long as the service.
    void* GetOrCreateSharedMemory(const Hash128& key, uint32_t size, uint32_t alignment);

    int CompileAsyncDelegateMethod(ScriptingObjectPtr delegate, const char* extraOptions);
    // Null while pending and for an id that was never issued.
    static void* GetAsyncCompiledAsyncDelegateMethod(int id);
    static void CleanupAllCachedDelegates();

    // "<declaring class>::<name>(<parameter types joined by |>)", every type assembly-qualified.
    static core::string EncodeMethodToString(ScriptingMethodPtr method);
    // The signature of the method behind a reflection object; "" for null or a non-method.
    static core::string GetMethodSignature(ScriptingObjectPtr methodObject);
    // The answers the managed compiler front asks for ("True", "0" or "").
    static core::string CheckRuntimeOptions(const char* options);

    static void SetCurrentExecutionMode(uint32_t mode);
    static uint32_t GetCurrentExecutionMode();

    // "<application path>/Frameworks".
    static core::string GetFrameworksFolder();

    struct InternalData;

private:
    FervoCompilerService();
    ~FervoCompilerService() = delete;
    void AttemptLoadGeneratedLibraries();
    bool AttemptLoadAdditionalFervoLibrary(const char* name);

    InternalData* m_Data;
};

void DefaultFervoLogCallback(void* userData, int type, const char* message, const char* file, int line);
void DefaultFervoRuntimeLogCallback(void* userData, int type, const char* message, const char* file, int line);
// The calling thread's execution mode, for compiled code.
uint32_t fervo_get_dispatch_info();
