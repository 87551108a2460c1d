#pragma once
// What every internal-call wrapper is made of. A wrapper, in order:
//   1. an empty exception slot;
//   2. the guard (OXLEN_SCRIPTING_GUARD with the managed member's name without "_Injected");
//   3. in one block: the argument holders and marshallers; the instance resolved (null raises the
//      null-object exception), not-null parameters checked (ArgumentNullException with the
//      parameter's name), the native member called with strings converted only now, the result
//      converted; any failure stores its exception in the slot and leaves the block;
//   4. after the block, whose end released every temporary exactly once, a set slot is raised
//      (scripting_raise_exception does not return).
// The raise happens outside the block on purpose: the runtime unwinds with a C++ throw, which would
// otherwise run the temporaries' destructors a second time.
#include "Runtime/Scripting/Marshalling/ArrayMarshalling.h"
#include "Runtime/Scripting/Marshalling/ObjectMarshalling.h"
#include "Runtime/Scripting/Marshalling/StringMarshalling.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ThreadAndSerializationSafeCheck.h"

// Refuses the call (raising an OxlenException into the calling script) unless the calling thread is
// the main thread in its plain state.
#define OXLEN_SCRIPTING_GUARD(memberName)                                                                              \
    do                                                                                                                 \
    {                                                                                                                  \
        if (!ThreadAndSerializationSafeCheck::IsSafe())                                                                \
            ThreadAndSerializationSafeCheck::ReportError(memberName);                                                  \
    } while (false)

// Raises a set slot; after the block that held the wrapper's temporaries.
inline void RaiseIfSet(ScriptingExceptionPtr exception)
{
    if (exception.IsSet())
        scripting_raise_exception(exception);
}
