#pragma once
// Internal calls as scripts make them: looked up by their managed names in the runtime, and called
// from the body of a managed method that native code invokes, so that what a call raises unwinds
// into the runtime's invoke and comes back as the invoke's exception.
#include <functional>

#include "Platform/Natrun/NatrunBuilder.h"
#include "Runtime/Scripting/NatrunBinding.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"

// The wrapper registered under the name, as its signature.
template <typename Function>
Function* InternalCall(const char* name)
{
    return reinterpret_cast<Function*>(const_cast<void*>(natrunbuild_internal_call(name)));
}

inline NatrunString* ManagedString(const char* text)
{
    return scripting_string_new(text).GetBackendPointer();
}

// The type object scripts pass for a class.
inline NatrunObject* TypeObjectOf(NatrunClass* klass)
{
    return NatrunBinding::natrun_type_get_object(NatrunBinding::natrun_class_get_type(klass));
}

class ScriptCaller
{
public:
    // The managed method the scripts run in, made on the main thread once per running runtime.
    static const NatrunMethod* Method()
    {
        if (s_Domain != NatrunBinding::natrun_domain_get())
        {
            s_Domain = NatrunBinding::natrun_domain_get();
            NatrunClass* klass = natrunbuild_class_new(natrunbuild_image_new("BindingScripts"), "Game", "Script",
                                                       nullptr, kNatrunTypeAttributePublic);
            s_Method = natrunbuild_class_add_method(klass, "Run", &RunScriptBody,
                                                    kNatrunMethodAttributePublic | kNatrunMethodAttributeStatic,
                                                    nullptr, 0, nullptr, nullptr);
        }
        return s_Method;
    }

    // Forgets the method when its runtime stops: the next runtime's domain may lie at the same address.
    static void Forget()
    {
        s_Domain = nullptr;
        s_Method = nullptr;
    }

    // The exception the script raised, or null.
    static NatrunException* Run(const std::function<void()>& script)
    {
        const std::function<void()>* previous = t_Script;
        t_Script = &script;
        NatrunException* exception = nullptr;
        NatrunBinding::natrun_runtime_invoke(Method(), nullptr, nullptr, &exception);
        t_Script = previous;
        return exception;
    }

private:
    static NatrunObject* RunScriptBody(const NatrunMethod*, void*, void**)
    {
        (*t_Script)();
        return nullptr;
    }

    static inline NatrunDomain* s_Domain = nullptr;
    static inline const NatrunMethod* s_Method = nullptr;
    static inline thread_local const std::function<void()>* t_Script = nullptr;
};
