#pragma once
// String arguments of internal calls: converted to UTF-8 only when native code reads them, at most
// once; `ref`/`out` strings filled from and written back into their managed slot.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/ICallString.h"
#include "Runtime/Scripting/Marshalling/MarshallingCore.h"
#include "Runtime/Scripting/ScriptingTypes.h"

namespace Marshalling
{
class StringMarshaller
{
public:
    StringMarshaller() : m_Utf8(kMemTempAlloc) {}
    explicit StringMarshaller(ScriptingBackendNativeStringPtrOpaque* string) : StringMarshaller() { *this = string; }
    StringMarshaller(const StringMarshaller&) = delete;
    StringMarshaller& operator=(const StringMarshaller&) = delete;

    // Takes the managed string without converting it.
    StringMarshaller& operator=(ScriptingBackendNativeStringPtrOpaque* string);
    StringMarshaller& operator=(ScriptingStringPtr string);

    // Converts once; a null string stays empty and unconverted.
    void EnsureMarshalled();
    bool IsMarshalled() const { return m_Converted; }
    bool IsNull() const { return m_String.str == nullptr; }
    ScriptingStringPtr GetManagedString() const { return m_String.str; }

    // The UTF-8 text, converted on first use: empty for a null string.
    operator const core::string&();
    const core::string& GetString() { return *this; }
    // Null for a null string: what a native `const char*` parameter receives.
    const char* GetCStringOrNull();

    // A string field of a managed struct: its UTF-8, or `out` unchanged for a null string.
    static void Marshal(core::string& out, StringStructField field);

private:
    ICallString m_String{};
    core::string m_Utf8;
    bool m_Converted = false;
};

// A `ref` or `out` string: the native string handed to the call is filled from the slot's managed
// string when asked for; after the call a new managed string of its bytes goes into the slot. Without
// a slot neither happens.
class StringOutMarshaller
{
public:
    explicit StringOutMarshaller(ScriptingBackendNativeStringPtrOpaque** slot);
    ~StringOutMarshaller();
    StringOutMarshaller(const StringOutMarshaller&) = delete;
    StringOutMarshaller& operator=(const StringOutMarshaller&) = delete;

    operator core::string&();

private:
    core::string m_Native;
    ScriptingBackendNativeStringPtrOpaque** m_Slot;
    bool m_SlotAbsent;
};
} // namespace Marshalling
