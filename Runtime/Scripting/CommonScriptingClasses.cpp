#include "Runtime/Scripting/CommonScriptingClasses.h"

#include <cstring>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Core/Callbacks/CallbackArray.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingManagedObjectProxyRegistry.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
// Zero-filled arrays are valid empty ones: no constructor has to run before a module registers.
CallbackArray s_ModuleFillCallbacks;
CallbackArray s_ModuleClearCallbacks;

// Lookup failures name the registry as their source, whichever table's row failed.
constexpr const char* kLookupSource = "./Runtime/Scripting/CommonScriptingClasses";

// The module tables that are still allocated when the runtime shuts down go with it.
void FreeModuleScriptingClasses(void*)
{
    s_ModuleClearCallbacks.Invoke();
}
RegisterRuntimeInitializeAndCleanup s_ModuleScriptingClassesCleanup(nullptr, FreeModuleScriptingClasses, 0);

// Splits a nested type name in place: each call ends the current token at the next "/" and
// advances past it. A separator at the very end yields no further token.
class NestedTypeNameTokenizer
{
public:
    explicit NestedTypeNameTokenizer(char* text) : m_Next(text) {}

    // Null when no token remains.
    char* Next()
    {
        if (m_Next == nullptr || *m_Next == '\0')
            return nullptr;
        char* token = m_Next;
        char* separator = std::strchr(m_Next, '/');
        if (separator != nullptr)
        {
            *separator = '\0';
            m_Next = separator + 1;
        }
        else
        {
            m_Next = nullptr;
        }
        return token;
    }

private:
    char* m_Next;
};

ScriptingClassPtr FindNestedType(ScriptingClassPtr outer, const char* name)
{
    std::vector<ScriptingClassPtr> nested;
    scripting_class_get_nested_types(outer, nested);
    for (ScriptingClassPtr candidate : nested)
    {
        if (std::strcmp(scripting_class_get_name(candidate), name) == 0)
            return candidate;
    }
    return nullptr;
}

ScriptingClassPtr NestedType(const char* assembly, const char* nameSpace, const char* name)
{
    const size_t length = std::strlen(name);
    char* buffer = static_cast<char*>(OXLEN_MALLOC(kMemTempAlloc, length + 1));
    std::memcpy(buffer, name, length + 1);
    NestedTypeNameTokenizer tokens(buffer);
    ScriptingClassPtr klass = scripting_class_from_fullname(assembly, nameSpace, tokens.Next());
    for (char* token = tokens.Next(); klass != nullptr && token != nullptr; token = tokens.Next())
        klass = FindNestedType(klass, token);
    OXLEN_FREE(kMemTempAlloc, buffer);
    return klass;
}
} // namespace

ScriptingClassPtr OptionalType(const char* assembly, const char* nameSpace, const char* name)
{
    if (std::strchr(name, '/') == nullptr)
        return scripting_class_from_fullname(assembly, nameSpace, name);
    return NestedType(assembly, nameSpace, name);
}

ScriptingClassPtr RequireType(const char* assembly, const char* nameSpace, const char* name)
{
    ScriptingClassPtr klass = OptionalType(assembly, nameSpace, name);
    if (klass == nullptr)
        DebugStringToFileFormatted(kLogModeError, kLookupSource, __LINE__, "Unable to find type [%s]%s.%s", assembly,
                                   nameSpace, name);
    return klass;
}

ScriptingMethodPtr OptionalMethod(const char* assembly, const char* nameSpace, const char* className,
                                  const char* methodName)
{
    return Scripting::GetMethod(OptionalType(assembly, nameSpace, className), methodName);
}

ScriptingMethodPtr RequireMethod(const char* assembly, const char* nameSpace, const char* className,
                                 const char* methodName)
{
    ScriptingMethodPtr method = OptionalMethod(assembly, nameSpace, className, methodName);
    if (method == nullptr)
        DebugStringToFileFormatted(kLogModeError, kLookupSource, __LINE__, "Unable to find method %s in [%s]%s.%s",
                                   methodName, assembly, nameSpace, className);
    return method;
}

ScriptingClassPtr RequireCorLibType(const char* nameSpace, const char* name)
{
    ScriptingClassPtr klass = scripting_class_from_name(scripting_get_corlib(), nameSpace, name);
    if (klass == nullptr)
        ErrorStringMsg("Unable to find corlib type %s.%s", nameSpace, name);
    return klass;
}

ScriptingMethodPtr RequireCorLibMethod(const char* nameSpace, const char* className, const char* methodName)
{
    ScriptingMethodPtr method =
        Scripting::GetMethod(scripting_class_from_name(scripting_get_corlib(), nameSpace, className), methodName);
    if (method == nullptr)
        ErrorStringMsg("Unable to find method %s in corlib %s.%s", methodName, nameSpace, className);
    return method;
}

CommonScriptingClasses& GetCommonScriptingClasses()
{
    return GetScriptingManager()->GetCommonClasses();
}

void FillCommonScriptingClasses(CommonScriptingClasses& classes)
{
    s_ModuleFillCallbacks.Invoke();
    classes.coreModuleImage = scripting_class_get_image(GetCoreScriptingClasses().object);
    FillCommonScriptingClassesCorlibOnly(classes);
    GetScriptingManagedObjectProxyRegistry().InitProxies();
}

void FillCommonScriptingClassesCorlibOnly(CommonScriptingClasses& classes)
{
    classes.iEnumerator = RequireCorLibType("System.Collections", "IEnumerator");
    classes.systemObject = RequireCorLibType("System", "Object");
    classes.systemType = RequireCorLibType("System", "Type");
    classes.valueType = RequireCorLibType("System", "ValueType");
    classes.attribute = RequireCorLibType("System", "Attribute");
    classes.string = RequireCorLibType("System", "String");
    classes.int32 = RequireCorLibType("System", "Int32");
    classes.floatSingle = RequireCorLibType("System", "Single");
    classes.floatDouble = RequireCorLibType("System", "Double");
    classes.sByte = RequireCorLibType("System", "SByte");
    classes.byte = RequireCorLibType("System", "Byte");
    classes.charClass = RequireCorLibType("System", "Char");
    classes.intPtr = RequireCorLibType("System", "IntPtr");
    classes.uInt16 = RequireCorLibType("System", "UInt16");
    classes.uInt32 = RequireCorLibType("System", "UInt32");
    classes.uInt64 = RequireCorLibType("System", "UInt64");
    classes.int16 = RequireCorLibType("System", "Int16");
    classes.int64 = RequireCorLibType("System", "Int64");
    classes.boolean = RequireCorLibType("System", "Boolean");
    classes.delegate = RequireCorLibType("System", "Delegate");
    classes.multicastDelegate = RequireCorLibType("System", "MulticastDelegate");
    classes.attributeUsageAttribute = RequireCorLibType("System", "AttributeUsageAttribute");
    classes.iList = RequireCorLibType("System.Collections", "IList");
    classes.iDictionary = RequireCorLibType("System.Collections", "IDictionary");
    classes.dateTime = RequireCorLibType("System", "DateTime");
    classes.fixedBufferAttribute = RequireCorLibType("System.Runtime.CompilerServices", "FixedBufferAttribute");
    classes.gcHandle = RequireCorLibType("System.Runtime.InteropServices", "GCHandle");
    classes.iEnumeratorMoveNext = RequireCorLibMethod("System.Collections", "IEnumerator", "MoveNext");
    classes.iEnumeratorGetCurrent = RequireCorLibMethod("System.Collections", "IEnumerator", "get_Current");
    classes.iDisposableDispose = RequireCorLibMethod("System", "IDisposable", "Dispose");
    classes.systemEnum = RequireCorLibType("System", "Enum");
    classes.floatSingleArray =
        classes.floatSingle != nullptr ? scripting_array_class_get(classes.floatSingle, 1) : nullptr;
}

void ClearCommonScriptingClasses(CommonScriptingClasses& classes)
{
    GetScriptingManagedObjectProxyRegistry().CleanupProxies();
    s_ModuleClearCallbacks.Invoke();
    classes = CommonScriptingClasses();
}

void SetupModuleScriptingClasses(void (*fill)(), void (*clear)())
{
    if (!s_ModuleFillCallbacks.IsRegistered(fill))
        s_ModuleFillCallbacks.Register(fill);
    if (!s_ModuleClearCallbacks.IsRegistered(clear))
        s_ModuleClearCallbacks.Register(clear);
}
