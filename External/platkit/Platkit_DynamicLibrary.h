#pragma once
// Loading dynamic libraries and looking up their functions.
#include <cstdint>

#include "External/platkit/Platkit_ErrorState.h"

namespace OxlenClassic
{
// The dynamic loader's handle.
using Platkit_DynamicLibrary_Handle = intptr_t;
// Not 0: the loader's handles are pointers, and none is -100.
constexpr Platkit_DynamicLibrary_Handle Platkit_DynamicLibrary_Handle_Invalid = -100;

enum class Platkit_DynamicLibrary_NativeHandleType : uint32_t
{
    Posix = 1,
};

// Loads with local symbol visibility and lazy binding. Failure is FailedToOpenDynamicLibrary
// with the loader's message.
Platkit_DynamicLibrary_Handle Platkit_DynamicLibrary_OpenUtf8(const char* pathnameUtf8, Platkit_ErrorState* errorState);
// As OpenUtf8 with every symbol bound at once: a library that lacks one fails to open instead of
// failing at the first call that needs it.
Platkit_DynamicLibrary_Handle Platkit_DynamicLibrary_OpenUtf8Immediate(const char* pathnameUtf8,
                                                                       Platkit_ErrorState* errorState);
// Converts the path to UTF-8 (a surrogate pair becomes one code point) and opens it as OpenUtf8.
Platkit_DynamicLibrary_Handle Platkit_DynamicLibrary_OpenUtf16(const char16_t* pathnameUtf16,
                                                               Platkit_ErrorState* errorState);
// The running program, whose lookups search it and the libraries it loaded at start.
Platkit_DynamicLibrary_Handle Platkit_DynamicLibrary_OpenProgramHandle(Platkit_ErrorState* errorState);
Platkit_DynamicLibrary_Handle Platkit_DynamicLibrary_FromNativeHandle(uint64_t handle,
                                                                      Platkit_DynamicLibrary_NativeHandleType type,
                                                                      Platkit_ErrorState* errorState);
// The function's address, or null with FunctionNotFound and the loader's message.
void* Platkit_DynamicLibrary_GetFunction(Platkit_DynamicLibrary_Handle handle, const char* functionName,
                                         Platkit_ErrorState* errorState);
void Platkit_DynamicLibrary_Close(Platkit_DynamicLibrary_Handle handle);
} // namespace OxlenClassic
