#include "Runtime/Scripting/FervoAbort.h"

#include <cstdlib>

#include "Runtime/Logging/LogAssert.h"

void fervo_abort(const char* name, const char* message)
{
    FatalErrorMsg("Fervo job aborted with %s: %s", name, message);
    std::abort();
}
