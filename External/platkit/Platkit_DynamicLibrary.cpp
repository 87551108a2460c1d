// Dynamic libraries through the system's dynamic loader.
#include "External/platkit/Platkit_DynamicLibrary.h"

#include <cstring>
#include <dlfcn.h>

#include "External/platkit/Platkit_ErrorStateReport.h"
#include "External/platkit/Platkit_InternalMemory.h"

namespace OxlenClassic
{
namespace
{
Platkit_DynamicLibrary_Handle Open(const char* pathname, int binding, Platkit_ErrorState* errorState)
{
    void* library = dlopen(pathname, binding | RTLD_LOCAL);
    if (library == nullptr)
    {
        const char* message = dlerror();
        Platkit_ErrorState_RaiseFormattedText(errorState, Platkit_ErrorCode::FailedToOpenDynamicLibrary,
                                              WithFormattedString("dlerror() = %s", message != nullptr ? message : ""));
        return Platkit_DynamicLibrary_Handle_Invalid;
    }
    return reinterpret_cast<Platkit_DynamicLibrary_Handle>(library);
}

size_t Utf16Length(const char16_t* text)
{
    size_t length = 0;
    while (text[length] != 0)
        ++length;
    return length;
}

bool IsHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Writes the UTF-8 form of `source` into `destination`, which holds at least three bytes per
// unit plus one. A lone surrogate is encoded as its own code point.
void Utf16ToUtf8(const char16_t* source, size_t length, char* destination)
{
    unsigned char* out = reinterpret_cast<unsigned char*>(destination);
    for (size_t i = 0; i < length; ++i)
    {
        uint32_t codePoint = source[i];
        if (IsHighSurrogate(source[i]) && i + 1 < length && IsLowSurrogate(source[i + 1]))
        {
            codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (source[i + 1] - 0xDC00);
            ++i;
        }
        if (codePoint < 0x80)
            *out++ = static_cast<unsigned char>(codePoint);
        else if (codePoint < 0x800)
        {
            *out++ = static_cast<unsigned char>(0xC0 | codePoint >> 6);
            *out++ = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
        }
        else if (codePoint < 0x10000)
        {
            *out++ = static_cast<unsigned char>(0xE0 | codePoint >> 12);
            *out++ = static_cast<unsigned char>(0x80 | (codePoint >> 6 & 0x3F));
            *out++ = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
        }
        else
        {
            *out++ = static_cast<unsigned char>(0xF0 | codePoint >> 18);
            *out++ = static_cast<unsigned char>(0x80 | (codePoint >> 12 & 0x3F));
            *out++ = static_cast<unsigned char>(0x80 | (codePoint >> 6 & 0x3F));
            *out++ = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
        }
    }
    *out = 0;
}

Platkit_DynamicLibrary_Handle OpenPath(const char* pathnameUtf8, int binding, Platkit_ErrorState* errorState)
{
    if (Platkit_ErrorState_HasError(errorState))
        return Platkit_DynamicLibrary_Handle_Invalid;
    // A null path would open the program itself.
    if (pathnameUtf8 == nullptr)
    {
        Platkit_ErrorState_RaiseInvalidArgument(errorState);
        return Platkit_DynamicLibrary_Handle_Invalid;
    }
    return Open(pathnameUtf8, binding, errorState);
}
} // namespace

Platkit_DynamicLibrary_Handle Platkit_DynamicLibrary_OpenUtf8(const char* pathnameUtf8, Platkit_ErrorState* errorState)
{
    return OpenPath(pathnameUtf8, RTLD_LAZY, errorState);
}

Platkit_DynamicLibrary_Handle Platkit_DynamicLibrary_OpenUtf8Immediate(const char* pathnameUtf8,
                                                                       Platkit_ErrorState* errorState)
{
    return OpenPath(pathnameUtf8, RTLD_NOW, errorState);
}

Platkit_DynamicLibrary_Handle Platkit_DynamicLibrary_OpenUtf16(const char16_t* pathnameUtf16,
                                                               Platkit_ErrorState* errorState)
{
    if (Platkit_ErrorState_HasError(errorState))
        return Platkit_DynamicLibrary_Handle_Invalid;
    if (pathnameUtf16 == nullptr)
    {
        Platkit_ErrorState_RaiseInvalidArgument(errorState);
        return Platkit_DynamicLibrary_Handle_Invalid;
    }
    // A pair of units gives four bytes, any single unit at most three.
    const size_t length = Utf16Length(pathnameUtf16);
    char* pathnameUtf8 = static_cast<char*>(Platkit_Internal_Memory_Allocate(length * 3 + 1));
    Utf16ToUtf8(pathnameUtf16, length, pathnameUtf8);
    const Platkit_DynamicLibrary_Handle library = Open(pathnameUtf8, RTLD_LAZY, errorState);
    Platkit_Internal_Memory_Free(pathnameUtf8);
    return library;
}

Platkit_DynamicLibrary_Handle Platkit_DynamicLibrary_OpenProgramHandle(Platkit_ErrorState* errorState)
{
    if (Platkit_ErrorState_HasError(errorState))
        return Platkit_DynamicLibrary_Handle_Invalid;
    return Open(nullptr, RTLD_LAZY, errorState);
}

Platkit_DynamicLibrary_Handle Platkit_DynamicLibrary_FromNativeHandle(uint64_t handle,
                                                                      Platkit_DynamicLibrary_NativeHandleType type,
                                                                      Platkit_ErrorState* errorState)
{
    if (Platkit_ErrorState_HasError(errorState))
        return Platkit_DynamicLibrary_Handle_Invalid;
    if (type != Platkit_DynamicLibrary_NativeHandleType::Posix)
    {
        Platkit_ErrorState_RaiseInvalidArgument(errorState);
        return Platkit_DynamicLibrary_Handle_Invalid;
    }
    return static_cast<Platkit_DynamicLibrary_Handle>(handle);
}

void* Platkit_DynamicLibrary_GetFunction(Platkit_DynamicLibrary_Handle handle, const char* functionName,
                                         Platkit_ErrorState* errorState)
{
    if (Platkit_ErrorState_HasError(errorState))
        return nullptr;
    if (handle == Platkit_DynamicLibrary_Handle_Invalid || functionName == nullptr)
    {
        Platkit_ErrorState_RaiseInvalidArgument(errorState);
        return nullptr;
    }
    // A symbol may legitimately be null: only the loader's message tells a failure.
    dlerror();
    void* function = dlsym(reinterpret_cast<void*>(handle), functionName);
    if (function == nullptr)
    {
        if (const char* message = dlerror())
            Platkit_ErrorState_RaiseFormattedText(errorState, Platkit_ErrorCode::FunctionNotFound,
                                                  WithFormattedString("dlerror() = %s", message));
    }
    return function;
}

void Platkit_DynamicLibrary_Close(Platkit_DynamicLibrary_Handle handle)
{
    // Null is no loader handle. A refused unload leaves the library loaded; there is no error
    // state to tell.
    if (handle != Platkit_DynamicLibrary_Handle_Invalid && handle != 0)
        dlclose(reinterpret_cast<void*>(handle));
}
} // namespace OxlenClassic
