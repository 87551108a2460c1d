#include "Runtime/Export/Content/ContentNamespace.bindings.h"

#include <cstdint>

#include "Runtime/Misc/ContentNamespace.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Scripting/ScriptingExceptions.h"

namespace
{
using namespace Marshalling;

// A namespace as scripts hold it: its id.
struct ContentNamespace__
{
    uint64_t id;
};
} // namespace

namespace Marshalling
{
template <>
struct ManagedClassOf<ContentNamespace__>
{
    static ScriptingClassPtr Get() { return GetCoreScriptingClasses().contentNamespace; }
};
} // namespace Marshalling

namespace
{
// A guarded call of the registry; `Result{}`, with the refusal raised, when there is none.
template <typename Result, typename Call>
Result NamespaceCall(const char* memberName, Call call)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD(memberName);
    Result result{};
    if (ContentNamespaceManager* manager = GetContentNamespaceManager())
        result = call(*manager);
    else
        exception = Scripting::CreateUnavailableOperationException(memberName);
    RaiseIfSet(exception);
    return result;
}

ScriptingBackendNativeArrayPtrOpaque* ContentNamespace_CUSTOM_GetAll()
{
    return NamespaceCall<ScriptingArrayPtr>("GetAll",
                                            [](ContentNamespaceManager& manager) {
                                                return ArrayUnmarshaller<ContentNamespace__, uint64_t, false>::
                                                    UnmarshalArray(manager.GetAll());
                                            })
        .GetBackendPointer();
}

void ContentNamespace_CUSTOM_GetOrCreate_Injected(ScriptingBackendNativeStringPtrOpaque* name_,
                                                  ContentNamespace__& ret)
{
    StringMarshaller name(name_);
    ret.id = NamespaceCall<uint64_t>("GetOrCreate",
                                     [&](ContentNamespaceManager& manager) { return manager.GetOrCreate(name); });
}

void ContentNamespace_CUSTOM_RemoveNamespace_Injected(const ContentNamespace__& handle)
{
    NamespaceCall<bool>("RemoveNamespace",
                        [&](ContentNamespaceManager& manager)
                        {
                            manager.RemoveNamespace(handle.id);
                            return true;
                        });
}

ScriptingBackendNativeStringPtrOpaque* ContentNamespace_CUSTOM_GetNamespaceName_Injected(
    const ContentNamespace__& handle)
{
    return NamespaceCall<ScriptingStringPtr>("GetNamespaceName",
                                             [&](ContentNamespaceManager& manager)
                                             {
                                                 const core::string name = manager.GetNamespaceName(handle.id);
                                                 return scripting_string_new(name.c_str(), unsigned(name.size()));
                                             })
        .GetBackendPointer();
}

unsigned char ContentNamespace_CUSTOM_IsNamespaceHandleValid_Injected(const ContentNamespace__& handle)
{
    return NamespaceCall<unsigned char>("IsNamespaceHandleValid", [&](ContentNamespaceManager& manager)
                                        { return (unsigned char)(manager.IsNamespaceHandleValid(handle.id)); });
}

#define OXLEN_CONTENT_NAMESPACE_CALL(Member)                                                                           \
    OXLEN_INTERNAL_CALL("Oxlen.Content.ContentNamespace::" #Member, ContentNamespace_CUSTOM_##Member)
const InternalCallEntry kContentNamespaceBindings[] = {
    OXLEN_CONTENT_NAMESPACE_CALL(GetAll),
    OXLEN_CONTENT_NAMESPACE_CALL(GetOrCreate_Injected),
    OXLEN_CONTENT_NAMESPACE_CALL(RemoveNamespace_Injected),
    OXLEN_CONTENT_NAMESPACE_CALL(GetNamespaceName_Injected),
    OXLEN_CONTENT_NAMESPACE_CALL(IsNamespaceHandleValid_Injected),
};
#undef OXLEN_CONTENT_NAMESPACE_CALL
} // namespace

InternalCallTable GetContentNamespaceBindings()
{
    return MakeInternalCallTable(kContentNamespaceBindings);
}
