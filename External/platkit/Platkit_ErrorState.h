#pragma once
// The caller-owned error record that every fallible platform-library function takes last, the
// error codes with their texts, and process abort.
//
// Reporting rules: a function whose error state already holds a code does nothing and returns
// its failure value; the first error recorded is never overwritten.
#include <cstdarg>
#include <cstddef>
#include <cstdint>

namespace OxlenClassic
{
// The high byte names the area: 1 general, 2 memory, 3 thread, 4 network, 5 file, 6 dynamic library.
enum class Platkit_ErrorCode : int32_t
{
    Success = 0x00000000,

    OutOfMemory = 0x01000000,
    OutOfSystemResources = 0x01000001,
    InvalidAddressRange = 0x01000002,
    InvalidArgument = 0x01000003,
    InvalidBufferSize = 0x01000004,
    InvalidState = 0x01000005,
    NotSupported = 0x01000006,
    Timeout = 0x01000007,

    UnsupportedAlignment = 0x02000000,
    InvalidPageSize = 0x02000001,
    InvalidPageCount = 0x02000002,
    UnsupportedPageState = 0x02000003,

    ThreadCannotJoinSelf = 0x03000000,

    NetworkInitializationError = 0x04000000,
    AddressInUse = 0x04000001,
    AddressUnreachable = 0x04000002,
    AddressFamilyNotSupported = 0x04000003,
    Disconnected = 0x04000004,

    InvalidPathname = 0x05000000,
    RequestedAccessIsNotAllowed = 0x05000001,
    IOError = 0x05000002,

    FailedToOpenDynamicLibrary = 0x06000000,
    FunctionNotFound = 0x06000001,

    UnexpectedError = -1,
};

enum class Platkit_ErrorState_NativeErrorCodeType : uint8_t
{
    None = 0,
    Errno = 1,
};

enum class Platkit_ErrorState_ExtraInformationType : uint8_t
{
    None = 0,
    // extraInformation is a pointer to static text.
    StaticString = 1,
    // extraInformation is the generation of a text in the formatted extra-information store.
    FormattedString = 2,
};

// Plain record, zero-filled by the caller before use; shared with script code, so its layout is fixed.
struct Platkit_ErrorState
{
    const char* sourceFile;
    const char* function;
    uint32_t line;
    int64_t nativeErrorCode;
    uint64_t extraInformation;
    Platkit_ErrorCode code;
    Platkit_ErrorState_NativeErrorCodeType nativeErrorCodeType;
    Platkit_ErrorState_ExtraInformationType extraInformationType;
};

static_assert(sizeof(Platkit_ErrorState) == 48);
static_assert(offsetof(Platkit_ErrorState, sourceFile) == 0);
static_assert(offsetof(Platkit_ErrorState, function) == 8);
static_assert(offsetof(Platkit_ErrorState, line) == 16);
static_assert(offsetof(Platkit_ErrorState, nativeErrorCode) == 24);
static_assert(offsetof(Platkit_ErrorState, extraInformation) == 32);
static_assert(offsetof(Platkit_ErrorState, code) == 40);
static_assert(offsetof(Platkit_ErrorState, nativeErrorCodeType) == 44);
static_assert(offsetof(Platkit_ErrorState, extraInformationType) == 45);

enum class Platkit_ErrorState_ExplainVerbosity : int32_t
{
    // The code's text and the extra information.
    ErrorType = 0,
    // Also the source position and the system's text for the native error.
    ErrorType_SourceLocation_Explanation = 1,
};

// The extra information of every failed argument check.
extern const char Platkit_StrippedArgumentName[];

// Writes the explanation of `state` into `buffer` (may be null; the text is cut to `length`
// and always terminated) and returns the length the whole explanation needs plus one.
uint32_t Platkit_ErrorState_Explain(const Platkit_ErrorState* state, char* buffer, uint32_t length,
                                    Platkit_ErrorState_ExplainVerbosity verbosity);

// Formats into the process-wide extra-information store (2048 bytes; longer texts are cut) and
// returns the new generation. The store keeps only the latest text.
uint64_t Platkit_ErrorState_FormatAndStoreExtraInformation(const char* format, va_list arguments);

// Formats its arguments into the store on construction and keeps the generation for an error state.
struct WithFormattedString
{
    explicit WithFormattedString(const char* format, ...) __attribute__((format(printf, 2, 3)));

    uint64_t generation;
};

// Ends the process abnormally.
[[noreturn]] void Platkit_Process_Abort(Platkit_ErrorCode code);

// An abort shim may veto an abort by returning true.
using Platkit_Process_AbortShim = bool (*)(Platkit_ErrorCode code, void* userData);
void Platkit_Process_SetAbortShim(Platkit_Process_AbortShim shim, void* userData);

// Returns to the caller when the installed abort shim returns true; otherwise aborts.
void ShimmableAbort(Platkit_ErrorCode code);
} // namespace OxlenClassic
