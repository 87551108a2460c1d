#pragma once
// The exception out-slot of every call that can fail into managed code: the managed exception
// object, or, on a thread running a job compiled by the Fervo compiler service (where no managed
// exception can be thrown), a native record of it. Both empty means no exception; exactly one is
// set by a creator.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/ScriptingTypes.h"

// What a Fervo-compiled job aborts with: "Namespace::Class" and the message.
struct FervoExceptionRecord
{
    core::string name;
    core::string message;
};

class ScriptingExceptionPtr
{
public:
    ScriptingExceptionPtr() = default;
    // Stored through the collector's write barrier.
    static ScriptingExceptionPtr FromObject(NatrunException* exception);
    static ScriptingExceptionPtr FromFervoRecord(FervoExceptionRecord* record);

    ScriptingObjectPtr GetBackendPtr() const { return m_Object; }
    FervoExceptionRecord* GetFervoRecord() const { return m_Fervo; }
    NatrunException* GetException() const { return reinterpret_cast<NatrunException*>(m_Object.GetBackendPointer()); }
    // The slot the runtime writes a thrown exception into; it starts empty.
    NatrunException** GetRuntimeSlot() { return reinterpret_cast<NatrunException**>(m_Object.GetSlot()); }

    bool IsSet() const { return m_Object != nullptr || m_Fervo != nullptr; }
    void Clear() { *this = ScriptingExceptionPtr(); }

private:
    ScriptingObjectPtr m_Object;
    FervoExceptionRecord* m_Fervo = nullptr;
};
