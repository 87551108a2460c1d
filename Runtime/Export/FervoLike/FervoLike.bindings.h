#pragma once
// Calls from script code to a native function whose address it holds as an integer: zero to three
// pointer-sized arguments, a 32-bit result. The address is trusted (it is the game's own compiled
// code); only a null address is caught, and reported through the optional error pointer.
#include <cstdint>

#include "Runtime/Scripting/InternalCallTable.h"

namespace FervoLike
{
enum NativeFunctionCallError : int32_t
{
    kOk = 0,
    kNativeFunctionCall_IntFunctionIsNull = 0x1000002,
    kNativeFunctionCall_Int_IntPtrFunctionIsNull = 0x1000003,
    kNativeFunctionCall_Int_IntPtr_IntPtrFunctionIsNull = 0x1000004,
    kNativeFunctionCall_Int_IntPtr_IntPtr_IntPtrFunctionIsNull = 0x1000005,
};

// Each returns the function's result (0 for a null address) and writes the outcome through
// `error` when it is not null.
int32_t NativeFunctionCall_Int(intptr_t function, int32_t* error);
int32_t NativeFunctionCall_Int_IntPtr(intptr_t function, intptr_t a, int32_t* error);
int32_t NativeFunctionCall_Int_IntPtr_IntPtr(intptr_t function, intptr_t a, intptr_t b, int32_t* error);
int32_t NativeFunctionCall_Int_IntPtr_IntPtr_IntPtr(intptr_t function, intptr_t a, intptr_t b, intptr_t c,
                                                    int32_t* error);
} // namespace FervoLike

InternalCallTable GetFervoLikeBindings();
