#include "Runtime/Core/Callbacks/CallbackArray.h"

#include "Runtime/Logging/LogAssert.h"

void ReportCallbackArrayFull()
{
    FatalErrorString("Callback registration failed. Increase kMaxCallback.");
}
