// The scripting layer's calls into managed code and its creation of engine-object wrappers.
#include "Runtime/Scripting/MonoManager.h"
#include "Runtime/Scripting/NatrunBinding.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingArguments.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingExceptionPtr.h"

using namespace NatrunBinding;

ScriptingClassPtr scripting_class_from_fullname(const char* assembly, const char* nameSpace, const char* name)
{
    MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr ? manager->GetScriptingClass(assembly, nameSpace, name) : nullptr;
}

ScriptingObjectPtr scripting_method_invoke(ScriptingMethodPtr method, void* object, ScriptingArguments& arguments,
                                           ScriptingExceptionPtr* exception, bool convertArguments)
{
    NatrunObject* returned =
        convertArguments
            ? natrun_runtime_invoke_convert_args(method, object, reinterpret_cast<NatrunObject**>(arguments.InArgs()),
                                                 arguments.GetCount(), exception->GetRuntimeSlot())
            : natrun_runtime_invoke(method, object, arguments.InArgs(), exception->GetRuntimeSlot());
    ScriptingObjectPtr result;
    natrun_gc_wbarrier_set_field(nullptr, result.GetSlot(), returned);
    return result;
}

ScriptingObjectPtr scripting_object_new_and_invoke_default_constructor(ScriptingClassPtr klass,
                                                                       ScriptingExceptionPtr* exception)
{
    ScriptingObjectPtr object = scripting_object_new(klass);
    if (object != nullptr)
        natrun_runtime_object_init_exception(object.GetBackendPointer(), exception->GetRuntimeSlot());
    return object;
}

ScriptingObjectPtr scripting_oxlen_engine_object_new(ScriptingClassPtr klass, Object* object)
{
    ScriptingObjectPtr wrapper = scripting_object_new(klass);
    if (wrapper != nullptr)
        Scripting::ConnectScriptingWrapperToObject(wrapper, object);
    return wrapper;
}

ScriptingObjectPtr scripting_oxlen_engine_object_new_and_invoke_default_constructor(ScriptingClassPtr klass,
                                                                                    Object* object,
                                                                                    ScriptingExceptionPtr* exception)
{
    ScriptingObjectPtr wrapper = scripting_oxlen_engine_object_new(klass, object);
    if (wrapper != nullptr)
        natrun_runtime_object_init_exception(wrapper.GetBackendPointer(), exception->GetRuntimeSlot());
    return wrapper;
}
