#include "Runtime/Export/Diagnostics/DiagnosticsUtils.bindings.h"

#include <csignal>
#include <cstdlib>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/ScriptingBindings.h"

namespace
{
// An error with the fatal bit; the log path stops the process once the message is printed.
constexpr int32_t kForcedFatalErrorMode = 0x8000 | kLogModeFatalError;

// Its constructor calls the pure virtual function through a non-virtual member, which the compiler
// cannot resolve statically: the runtime's pure-virtual handler ends the process.
class PureVirtualCrash
{
public:
    PureVirtualCrash() { CallPure(); }
    virtual ~PureVirtualCrash() = default;
    virtual void Pure() = 0;
    __attribute__((noinline)) void CallPure() { Pure(); }
};

class PureVirtualCrashDerived : public PureVirtualCrash
{
public:
    void Pure() override {}
};

[[noreturn]] void CrashWithAccessViolation()
{
    printf_console("Forcing a crash -- Intentionally Dereferencing NULL pointer\n");
    raise(SIGSEGV);
    abort();
}

// static void Utils.ForceCrash(ForcedCrashCategory crashCategory)
void Utils_CUSTOM_ForceCrash(int crashCategory)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("ForceCrash");
    DiagnosticsUtils_Bindings::ForceCrash(static_cast<DiagnosticsUtils_Bindings::ForcedCrashCategory>(crashCategory),
                                          &exception);
    RaiseIfSet(exception);
}

// static void Utils.NativeAssert(string message), NativeError, NativeWarning
template <void (*Native)(const core::string&)>
void LogMessageWrapper(const char* memberName, ScriptingBackendNativeStringPtrOpaque* message_)
{
    OXLEN_SCRIPTING_GUARD(memberName);
    Marshalling::StringMarshaller message(message_);
    Native(message);
}

void Utils_CUSTOM_NativeAssert(ScriptingBackendNativeStringPtrOpaque* message)
{
    LogMessageWrapper<&DiagnosticsUtils_Bindings::NativeAssert>("NativeAssert", message);
}

void Utils_CUSTOM_NativeError(ScriptingBackendNativeStringPtrOpaque* message)
{
    LogMessageWrapper<&DiagnosticsUtils_Bindings::NativeError>("NativeError", message);
}

void Utils_CUSTOM_NativeWarning(ScriptingBackendNativeStringPtrOpaque* message)
{
    LogMessageWrapper<&DiagnosticsUtils_Bindings::NativeWarning>("NativeWarning", message);
}

// static void Utils.ValidateHeap(): the asset garbage collector's validation pass, which this runtime
// does not have yet.
void Utils_CUSTOM_ValidateHeap()
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("ValidateHeap");
    exception = Scripting::CreateUnavailableOperationException("ValidateHeap");
    RaiseIfSet(exception);
}

const InternalCallEntry kDiagnosticsUtilsBindings[] = {
    OXLEN_INTERNAL_CALL("OxlenEngine.Diagnostics.Utils::ForceCrash", Utils_CUSTOM_ForceCrash),
    OXLEN_INTERNAL_CALL("OxlenEngine.Diagnostics.Utils::NativeAssert", Utils_CUSTOM_NativeAssert),
    OXLEN_INTERNAL_CALL("OxlenEngine.Diagnostics.Utils::NativeError", Utils_CUSTOM_NativeError),
    OXLEN_INTERNAL_CALL("OxlenEngine.Diagnostics.Utils::NativeWarning", Utils_CUSTOM_NativeWarning),
    OXLEN_INTERNAL_CALL("OxlenEngine.Diagnostics.Utils::ValidateHeap", Utils_CUSTOM_ValidateHeap),
};
} // namespace

namespace DiagnosticsUtils_Bindings
{
void ForceCrash(ForcedCrashCategory category, ScriptingExceptionPtr* exception)
{
    switch (category)
    {
        case kForcedCrashAccessViolation:
            CrashWithAccessViolation();
        case kForcedCrashFatalError:
            DebugStringToFile("Intentionally caused fatal error", __FILE__, __LINE__, -1, kForcedFatalErrorMode);
            abort();
        case kForcedCrashAbort:
            abort();
        case kForcedCrashPureVirtualFunction:
        {
            PureVirtualCrashDerived crash;
            abort();
        }
    }
    *exception = Scripting::CreateArgumentException("Invalid crash type: %d", static_cast<int>(category));
}

void NativeAssert(const core::string&) {}

void NativeError(const core::string& message)
{
    DebugStringToFile(message.c_str(), __FILE__, __LINE__, -1, kLogModeError);
}

void NativeWarning(const core::string& message)
{
    DebugStringToFile(message.c_str(), __FILE__, __LINE__, -1, kLogModeWarning);
}
} // namespace DiagnosticsUtils_Bindings

InternalCallTable GetDiagnosticsUtilsBindings()
{
    return MakeInternalCallTable(kDiagnosticsUtilsBindings);
}
