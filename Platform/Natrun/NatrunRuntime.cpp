// Start-up, configuration, shutdown and the internal-call table.
#include "Platform/Natrun/NatrunRuntime.h"

#include <cstdio>
#include <dlfcn.h>

#include "Platform/Natrun/NatrunExports.h"
#include "Platform/Natrun/NatrunMonitors.h"
#include "Platform/Natrun/NatrunProfiling.h"
#include "Platform/Natrun/NatrunThreads.h"

namespace natrun
{
namespace
{
// Constructed in place on first use: an empty state allocates nothing, so making it cannot fail.
alignas(Runtime) unsigned char s_RuntimeStorage[sizeof(Runtime)];
Runtime* s_Runtime = nullptr;

void DestroyClass(NatrunClass* klass)
{
    for (NatrunClassField* field : klass->fields)
        Delete(field);
    for (NatrunMethod* method : klass->methods)
        Delete(method);
    for (NatrunProperty* property : klass->properties)
        Delete(property);
    FreeUncollectable(klass->staticData);
    FreeUncollectable(klass->typeObjectSlot);
    Delete(klass);
}

void DestroyImage(NatrunImage* image)
{
    for (NatrunClass* klass : image->classes)
        DestroyClass(klass);
    void* library = image->library;
    Delete(image);
    // After the metadata: its method bodies live in the library.
    if (library != nullptr)
        dlclose(library);
}

String Utf16ToString(const uint16_t* text)
{
    String result;
    if (text == nullptr)
        return result;
    for (; *text != 0; ++text)
        result += *text < 0x80 ? static_cast<char>(*text) : '?';
    return result;
}
} // namespace

Runtime& State()
{
    if (s_Runtime == nullptr)
        s_Runtime = new (s_RuntimeStorage) Runtime();
    return *s_Runtime;
}

bool IsInitialized()
{
    return s_Runtime != nullptr && s_Runtime->initialized;
}

void DestroyState()
{
    if (s_Runtime == nullptr)
        return;
    Runtime* runtime = s_Runtime;
    // Images in reverse: assemblies loaded later may derive from earlier ones' classes.
    for (size_t i = runtime->images.size(); i-- > 0;)
        DestroyImage(runtime->images[i]);
    for (NatrunType* type : runtime->types)
        Delete(type);
    s_Runtime = nullptr;
    runtime->~Runtime();
}
} // namespace natrun

using namespace natrun;

extern "C" {
int natrun_init(const char* domainName)
{
    if (IsInitialized())
    {
        fprintf(stderr, "natrun: natrun_init called twice\n");
        return 0;
    }
    InitializeHeap();
    InitializeThreads();
    Runtime& runtime = State();
    runtime.domain.name = domainName != nullptr ? domainName : "";
    CreateCorlib(runtime);
    if (runtime.corlib == nullptr || AttachCurrentThread() == nullptr)
    {
        DestroyState();
        return 0;
    }
    // Initialised before the engine assemblies: their neutral part is made through the builder
    // interface, which serves an initialised runtime only.
    runtime.initialized = true;
    CreateEngineAssemblies(runtime);
    return 1;
}

int natrun_init_utf16(const uint16_t* domainName)
{
    const String name = Utf16ToString(domainName);
    return natrun_init(name.c_str());
}

void natrun_shutdown()
{
    if (!IsInitialized())
        return;
    ShutdownProfiler();
    ShutdownHandles();
    ShutdownThreads();
    ShutdownMonitors();
    DestroyState();
}

void natrun_set_config_dir(const char* folder)
{
    State().configFolder = folder != nullptr ? folder : "";
}

void natrun_set_data_dir(const char* folder)
{
    State().dataFolder = folder != nullptr ? folder : "";
}

void natrun_set_temp_dir(const char* folder)
{
    State().tempFolder = folder != nullptr ? folder : "";
}

void natrun_set_commandline_arguments(int count, const char* const* arguments, const char*)
{
    Runtime& runtime = State();
    runtime.arguments.clear();
    for (int i = 0; i < count && arguments != nullptr; ++i)
        runtime.arguments.push_back(String(arguments[i] != nullptr ? arguments[i] : ""));
}

void natrun_set_commandline_arguments_utf16(int count, const uint16_t* const* arguments, const char*)
{
    Runtime& runtime = State();
    runtime.arguments.clear();
    for (int i = 0; i < count && arguments != nullptr; ++i)
        runtime.arguments.push_back(Utf16ToString(arguments[i]));
}

void natrun_set_config_utf16(const uint16_t* executablePath)
{
    State().configuration = Utf16ToString(executablePath);
}

void natrun_set_config(const char* executablePath)
{
    State().configuration = executablePath != nullptr ? executablePath : "";
}

void natrun_add_internal_call(const char* name, const void* function)
{
    if (name == nullptr || function == nullptr)
    {
        fprintf(stderr, "natrun: an internal call needs a name and a function\n");
        return;
    }
    Runtime& runtime = State();
    std::lock_guard<std::recursive_mutex> lock(runtime.mutex);
    runtime.internalCalls[String(name)] = function;
}

const void* natrun_resolve_icall(const char* name)
{
    if (name == nullptr || s_Runtime == nullptr)
        return nullptr;
    std::lock_guard<std::recursive_mutex> lock(s_Runtime->mutex);
    const auto found = s_Runtime->internalCalls.find(String(name));
    return found != s_Runtime->internalCalls.end() ? found->second : nullptr;
}

void natrun_runtime_unhandled_exception_policy_set(int policy)
{
    State().unhandledExceptionPolicy = policy;
}

void natrun_debugger_set_agent_options(const char* options)
{
    State().debuggerAgentOptions = options != nullptr ? options : "";
}
}
