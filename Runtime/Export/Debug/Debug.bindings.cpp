#include "Runtime/Export/Debug/Debug.bindings.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Interfaces/IIMGUI.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Utilities/DiagnosticSwitch.h"

namespace
{
using namespace Marshalling;

// Script log entries carry the binding's position; the console never prints a filename line for it.
constexpr const char* kDebugBindingFile = "./Runtime/Export/Debug/Debug.bindings";
constexpr int kDebugBindingLine = 39;
constexpr int32_t kScriptLogMode = kLogModeIsCalledFromManaged | kLogModeMayIgnoreLineNumber;

// The context's instance id; only the main thread may look at engine objects.
int32_t ContextInstanceID(Object* context)
{
    return context != nullptr && CurrentThread::IsMainThread() ? context->GetInstanceID() : 0;
}

// static void DebugLogHandler.Internal_Log(LogType level, LogOption options, string msg, Object obj)
void DebugLogHandler_CUSTOM_Internal_Log(int level, int options, ScriptingBackendNativeStringPtrOpaque* msg_,
                                         ScriptingBackendNativeObjectPtrOpaque* obj_)
{
    StringMarshaller msg(msg_);
    Object* context = CachedObjectOfType<Object>(ScriptingObjectPtr(obj_));
    DebugLogHandler_Bindings::Internal_Log(static_cast<LogType>(level), static_cast<LogOption>(options),
                                           msg.GetString().c_str(), context);
}

// static void DebugLogHandler.Internal_LogException(Exception ex, Object obj): logged directly, not
// handed to the script's log handler, which is what calls it.
void DebugLogHandler_CUSTOM_Internal_LogException(ScriptingBackendNativeObjectPtrOpaque* ex_,
                                                  ScriptingBackendNativeObjectPtrOpaque* obj_)
{
    if (ex_ == nullptr)
        return;
    Object* context = CachedObjectOfType<Object>(ScriptingObjectPtr(obj_));
    const ScriptingExceptionPtr exception = ScriptingExceptionPtr::FromObject(reinterpret_cast<NatrunException*>(ex_));
    Scripting::LogExceptionFromManaged(exception, ContextInstanceID(context), nullptr, true, nullptr);
}

// static void Debug.DrawLine(Vector3 start, Vector3 end, Color color, float duration, bool depthTest):
// lines are drawn by the editor only.
void Debug_CUSTOM_DrawLine_Injected(const void*, const void*, const void*, float, unsigned char) {}

// static void Debug.Break() and Debug.DebugBreak(): the editor pauses; the player only checks.
void Debug_CUSTOM_Break()
{
    OXLEN_SCRIPTING_GUARD("Break");
}

void Debug_CUSTOM_DebugBreak()
{
    OXLEN_SCRIPTING_GUARD("DebugBreak");
}

// static int Debug.ExtractStackTraceNoAlloc(byte* buffer, int bufferMax, string projectFolder): the
// player keeps no script stack traces to extract.
int Debug_CUSTOM_ExtractStackTraceNoAlloc(void*, int, ScriptingBackendNativeStringPtrOpaque* projectFolder_)
{
    StringMarshaller projectFolder(projectFolder_);
    projectFolder.EnsureMarshalled();
    return 0;
}

// static void Debug.ClearDeveloperConsole()
void Debug_CUSTOM_ClearDeveloperConsole()
{
    OXLEN_SCRIPTING_GUARD("ClearDeveloperConsole");
    if (IIMGUI* gui = GetIIMGUI())
        gui->ClearDeveloperConsole();
}

// static bool Debug.developerConsoleVisible { get; set; }; false without the immediate-mode GUI.
unsigned char Debug_Get_Custom_PropDeveloperConsoleVisible()
{
    OXLEN_SCRIPTING_GUARD("get_developerConsoleVisible");
    const IIMGUI* gui = GetIIMGUI();
    return gui != nullptr && gui->IsDeveloperConsoleVisible() ? 1 : 0;
}

void Debug_Set_Custom_PropDeveloperConsoleVisible(unsigned char value)
{
    OXLEN_SCRIPTING_GUARD("set_developerConsoleVisible");
    if (IIMGUI* gui = GetIIMGUI())
        gui->SetDeveloperConsoleVisible(value != 0);
}

// static bool Debug.isDebugBuild { get; }: this is a development player.
unsigned char Debug_Get_Custom_PropIsDebugBuild()
{
    OXLEN_SCRIPTING_GUARD("get_isDebugBuild");
    return 1;
}

// static void Debug.OpenConsoleFile()
void Debug_CUSTOM_OpenConsoleFile()
{
    OXLEN_SCRIPTING_GUARD("OpenConsoleFile");
    DeveloperConsole_OpenConsoleFile();
}

// static DiagnosticSwitch[] Debug.diagnosticSwitches { get; }
ScriptingBackendNativeArrayPtrOpaque* Debug_Get_Custom_PropDiagnosticSwitches()
{
    OXLEN_SCRIPTING_GUARD("get_diagnosticSwitches");
    return Debug_Bindings::GetDiagnosticSwitches().GetBackendPointer();
}

// static void OxlenLogWriter.WriteStringToOxlenLogImpl(string s)
void OxlenLogWriter_CUSTOM_WriteStringToOxlenLogImpl(ScriptingBackendNativeStringPtrOpaque* s_)
{
    StringMarshaller text(s_);
    printf_console("%s", text.GetString().c_str());
}

const InternalCallEntry kDebugLogHandlerBindings[] = {
    OXLEN_INTERNAL_CALL("OxlenEngine.DebugLogHandler::Internal_Log", DebugLogHandler_CUSTOM_Internal_Log),
    OXLEN_INTERNAL_CALL("OxlenEngine.DebugLogHandler::Internal_LogException",
                        DebugLogHandler_CUSTOM_Internal_LogException),
};

const InternalCallEntry kDebugBindings[] = {
    OXLEN_INTERNAL_CALL("OxlenEngine.Debug::DrawLine_Injected", Debug_CUSTOM_DrawLine_Injected),
    OXLEN_INTERNAL_CALL("OxlenEngine.Debug::Break", Debug_CUSTOM_Break),
    OXLEN_INTERNAL_CALL("OxlenEngine.Debug::DebugBreak", Debug_CUSTOM_DebugBreak),
    OXLEN_INTERNAL_CALL("OxlenEngine.Debug::ExtractStackTraceNoAlloc", Debug_CUSTOM_ExtractStackTraceNoAlloc),
    OXLEN_INTERNAL_CALL("OxlenEngine.Debug::ClearDeveloperConsole", Debug_CUSTOM_ClearDeveloperConsole),
    OXLEN_INTERNAL_CALL("OxlenEngine.Debug::get_developerConsoleVisible", Debug_Get_Custom_PropDeveloperConsoleVisible),
    OXLEN_INTERNAL_CALL("OxlenEngine.Debug::set_developerConsoleVisible", Debug_Set_Custom_PropDeveloperConsoleVisible),
    OXLEN_INTERNAL_CALL("OxlenEngine.Debug::get_isDebugBuild", Debug_Get_Custom_PropIsDebugBuild),
    OXLEN_INTERNAL_CALL("OxlenEngine.Debug::OpenConsoleFile", Debug_CUSTOM_OpenConsoleFile),
    OXLEN_INTERNAL_CALL("OxlenEngine.Debug::get_diagnosticSwitches", Debug_Get_Custom_PropDiagnosticSwitches),
};

const InternalCallEntry kOxlenLogWriterBindings[] = {
    OXLEN_INTERNAL_CALL("OxlenEngine.OxlenLogWriter::WriteStringToOxlenLogImpl",
                        OxlenLogWriter_CUSTOM_WriteStringToOxlenLogImpl),
};
} // namespace

namespace DebugLogHandler_Bindings
{
void Internal_Log(LogType type, LogOption options, const char* message, Object* context)
{
    DebugStringToFileData data;
    data.message = message;
    data.file = kDebugBindingFile;
    data.line = kDebugBindingLine;
    data.column = -1;
    data.mode = LogTypeOptionsToLogMessageFlags(type, options) | kScriptLogMode;
    data.instanceID = ContextInstanceID(context);
    data.notifyCallbacks = true;
    DebugStringToFile(data);
}
} // namespace DebugLogHandler_Bindings

namespace Debug_Bindings
{
ScriptingArrayPtr GetDiagnosticSwitches()
{
    size_t count = 0;
    for (DiagnosticSwitch* s = DiagnosticSwitch::GetFirstSwitchRef(); s != nullptr; s = s->GetNext())
        ++count;
    ScriptingArrayPtr array = scripting_array_new(GetCommonScriptingClasses().intPtr, sizeof(void*), count);
    int index = 0;
    for (DiagnosticSwitch* s = DiagnosticSwitch::GetFirstSwitchRef(); s != nullptr; s = s->GetNext())
        *static_cast<DiagnosticSwitch**>(scripting_array_element_ptr(array, index++, sizeof(void*))) = s;
    return array;
}
} // namespace Debug_Bindings

InternalCallTable GetDebugBindings()
{
    return MakeInternalCallTable(kDebugBindings);
}

InternalCallTable GetDebugLogHandlerBindings()
{
    return MakeInternalCallTable(kDebugLogHandlerBindings);
}

InternalCallTable GetOxlenLogWriterBindings()
{
    return MakeInternalCallTable(kOxlenLogWriterBindings);
}
