#pragma once
// The managed exceptions that internal calls fail with. The creators only create: the binding
// wrapper stores the result in its out-slot and raises it once its temporaries are gone. On a
// thread running a Fervo-compiled job every creator makes a native record instead, and raising it
// aborts the job. Messages are cut to 5119 bytes.
#include "Runtime/Scripting/ScriptingExceptionPtr.h"

namespace Scripting
{
// The mode word of an exception logged from managed code without settings of its own: the
// exception log type with the record's own stack traces.
constexpr int kLogExceptionFromManagedDefaultFlags = 0xC20100;

ScriptingExceptionPtr CreateArgumentException(const char* format, ...) __attribute__((format(printf, 1, 2)));
ScriptingExceptionPtr CreateNullReferenceException(const char* format, ...) __attribute__((format(printf, 1, 2)));
ScriptingExceptionPtr CreateInvalidOperationException(const char* format, ...) __attribute__((format(printf, 1, 2)));
// System.IndexOutOfRangeException.
ScriptingExceptionPtr CreateOutOfRangeException(const char* format, ...) __attribute__((format(printf, 1, 2)));
ScriptingExceptionPtr CreateNotSupportedException(const char* format, ...) __attribute__((format(printf, 1, 2)));
// OxlenEngine.OxlenException of the core module.
ScriptingExceptionPtr CreateOxlenException(const char* format, ...) __attribute__((format(printf, 1, 2)));
ScriptingExceptionPtr CreateArgumentNullException(const char* parameterName);
// The InvalidOperationException of an operation whose engine subsystem is not part of this runtime
// yet: "<operation> is not available: its subsystem is not part of this runtime yet."
ScriptingExceptionPtr CreateUnavailableOperationException(const char* operation);
// A NullReferenceException with an empty message, for a wrapper whose native object is gone.
ScriptingExceptionPtr CreateNullExceptionObject(ScriptingObjectPtr object);
// False for a non-null pointer (the slot is left alone); otherwise the slot receives a
// NullReferenceException and the answer is true.
bool CreateNullReferenceExceptionIfNull(const void* pointer, ScriptingExceptionPtr* exception, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
bool CreateNullReferenceExceptionIfNull(ScriptingObjectPtr object, ScriptingExceptionPtr* exception, const char* format,
                                        ...) __attribute__((format(printf, 3, 4)));

// Formats the message and raises an OxlenException with it.
[[noreturn]] void RaiseThreadAndSerializationSafeException(const char* format, ...)
    __attribute__((format(printf, 1, 2)));

// Runs the object's default constructor; an exception it throws is logged. Null is ignored.
void RuntimeObjectInitLogException(ScriptingObjectPtr object);
} // namespace Scripting

// Raises into the calling managed code, or aborts the running Fervo-compiled job.
[[noreturn]] void scripting_raise_exception(ScriptingExceptionPtr exception);
