#include "Runtime/Export/FervoLike/FervoLike.bindings.h"

namespace FervoLike
{
namespace
{
// Calls the function at `address` with the arguments, or reports `nullCode` for a null address.
template <typename... Args>
int32_t CallOrReport(intptr_t address, int32_t nullCode, int32_t* error, Args... args)
{
    int32_t result = 0;
    int32_t outcome = nullCode;
    if (address != 0)
    {
        result = reinterpret_cast<int32_t (*)(Args...)>(address)(args...);
        outcome = kOk;
    }
    if (error != nullptr)
        *error = outcome;
    return result;
}
} // namespace

int32_t NativeFunctionCall_Int(intptr_t function, int32_t* error)
{
    return CallOrReport(function, kNativeFunctionCall_IntFunctionIsNull, error);
}

int32_t NativeFunctionCall_Int_IntPtr(intptr_t function, intptr_t a, int32_t* error)
{
    return CallOrReport(function, kNativeFunctionCall_Int_IntPtrFunctionIsNull, error, a);
}

int32_t NativeFunctionCall_Int_IntPtr_IntPtr(intptr_t function, intptr_t a, intptr_t b, int32_t* error)
{
    return CallOrReport(function, kNativeFunctionCall_Int_IntPtr_IntPtrFunctionIsNull, error, a, b);
}

int32_t NativeFunctionCall_Int_IntPtr_IntPtr_IntPtr(intptr_t function, intptr_t a, intptr_t b, intptr_t c,
                                                    int32_t* error)
{
    return CallOrReport(function, kNativeFunctionCall_Int_IntPtr_IntPtr_IntPtrFunctionIsNull, error, a, b, c);
}
} // namespace FervoLike

namespace
{
// static int FervoLike.NativeFunctionCall_Int_IntPtr_IntPtr(IntPtr function, IntPtr a, IntPtr b, out int error)
int32_t FervoLike_CUSTOM_NativeFunctionCall_Int_IntPtr_IntPtr(intptr_t function, intptr_t a, intptr_t b, int32_t* error)
{
    return FervoLike::NativeFunctionCall_Int_IntPtr_IntPtr(function, a, b, error);
}

const InternalCallEntry kFervoLikeBindings[] = {
    OXLEN_INTERNAL_CALL("Oxlen.Collections.LowLevel.Unsafe.FervoLike::NativeFunctionCall_Int_IntPtr_IntPtr",
                        FervoLike_CUSTOM_NativeFunctionCall_Int_IntPtr_IntPtr),
};
} // namespace

InternalCallTable GetFervoLikeBindings()
{
    return MakeInternalCallTable(kFervoLikeBindings);
}
