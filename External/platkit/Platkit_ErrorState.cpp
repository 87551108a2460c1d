#include "External/platkit/Platkit_ErrorState.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "External/platkit/Platkit_ExtraInformationStore.h"

namespace OxlenClassic
{
const char Platkit_StrippedArgumentName[] = "<argument name stripped>";

namespace
{
const char* ErrorCodeText(Platkit_ErrorCode code)
{
    switch (code)
    {
        case Platkit_ErrorCode::Success:
            return "Success";
        case Platkit_ErrorCode::OutOfMemory:
            return "Out of memory";
        case Platkit_ErrorCode::OutOfSystemResources:
            return "Out of system resources";
        case Platkit_ErrorCode::InvalidAddressRange:
            return "Invalid address range";
        case Platkit_ErrorCode::InvalidArgument:
            return "Invalid argument";
        case Platkit_ErrorCode::InvalidBufferSize:
            return "Invalid buffer size";
        case Platkit_ErrorCode::InvalidState:
            return "Invalid state";
        case Platkit_ErrorCode::NotSupported:
            return "Not supported";
        case Platkit_ErrorCode::Timeout:
            return "Time out";
        case Platkit_ErrorCode::UnsupportedAlignment:
            return "Unsupported alignment";
        case Platkit_ErrorCode::InvalidPageSize:
            return "Invalid page size";
        case Platkit_ErrorCode::InvalidPageCount:
            return "Invalid page count";
        case Platkit_ErrorCode::UnsupportedPageState:
            return "Unsupported page state";
        case Platkit_ErrorCode::ThreadCannotJoinSelf:
            return "Thread can not join itself";
        case Platkit_ErrorCode::NetworkInitializationError:
            return "Network initialization error";
        case Platkit_ErrorCode::AddressInUse:
            return "Address in use";
        case Platkit_ErrorCode::AddressUnreachable:
            return "Address unreachable";
        case Platkit_ErrorCode::AddressFamilyNotSupported:
            return "Address family not supported";
        case Platkit_ErrorCode::Disconnected:
            return "Disconnected";
        case Platkit_ErrorCode::InvalidPathname:
            return "Invalid pathname";
        case Platkit_ErrorCode::RequestedAccessIsNotAllowed:
            return "Requested access is not allowed";
        case Platkit_ErrorCode::IOError:
            return "General IO error";
        case Platkit_ErrorCode::FailedToOpenDynamicLibrary:
            return "Failed to open the requested dynamic library";
        case Platkit_ErrorCode::FunctionNotFound:
            return "The requested function was not found";
        case Platkit_ErrorCode::UnexpectedError:
            return "Unexpected error";
    }
    return nullptr;
}

// Writes pieces into a fixed buffer as snprintf does, counting the full length even once the
// buffer is full.
class BoundedWriter
{
public:
    BoundedWriter(char* buffer, uint32_t length) : m_Buffer(buffer), m_Length(buffer != nullptr ? length : 0) {}

    void Write(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        char* destination = m_Written < m_Length ? m_Buffer + m_Written : nullptr;
        const size_t space = m_Written < m_Length ? m_Length - m_Written : 0;
        va_list arguments;
        va_start(arguments, format);
        const int needed = vsnprintf(destination, space, format, arguments);
        va_end(arguments);
        if (needed > 0)
            m_Written += static_cast<uint32_t>(needed);
    }

    uint32_t Written() const { return m_Written; }

private:
    char* m_Buffer;
    uint32_t m_Length;
    uint32_t m_Written = 0;
};

// strerror_r comes in a GNU form (returns the text) and a POSIX form (returns 0 on success).
[[maybe_unused]] bool StrErrorResult(int result, const char* buffer, const char*& text)
{
    text = buffer;
    return result == 0;
}

bool StrErrorResult(const char* result, const char*, const char*& text)
{
    text = result;
    return result != nullptr;
}

void WriteExtraInformation(BoundedWriter& writer, const Platkit_ErrorState& state)
{
    switch (state.extraInformationType)
    {
        case Platkit_ErrorState_ExtraInformationType::StaticString:
            writer.Write(" %s", reinterpret_cast<const char*>(static_cast<uintptr_t>(state.extraInformation)));
            break;
        case Platkit_ErrorState_ExtraInformationType::FormattedString:
        {
            char text[Platkit_ExtraInformationStore_TextSize];
            if (Platkit_ExtraInformationStore_CopyText(state.extraInformation, text))
                writer.Write(" %s", text);
            else
                writer.Write(" %s", "<lost extra info>");
            break;
        }
        case Platkit_ErrorState_ExtraInformationType::None:
            break;
    }
}
} // namespace

uint32_t Platkit_ErrorState_Explain(const Platkit_ErrorState* state, char* buffer, uint32_t length,
                                    Platkit_ErrorState_ExplainVerbosity verbosity)
{
    if (buffer != nullptr)
        memset(buffer, 0, length);
    BoundedWriter writer(buffer, length);
    if (state == nullptr)
        return writer.Written() + 1;

    const bool detailed = verbosity == Platkit_ErrorState_ExplainVerbosity::ErrorType_SourceLocation_Explanation;
    const bool failed = state->code != Platkit_ErrorCode::Success;
    if (detailed && failed && state->sourceFile != nullptr && state->function != nullptr)
        writer.Write("%s(%u):%s: ", state->sourceFile, state->line, state->function);

    const uint32_t code = static_cast<uint32_t>(state->code);
    if (const char* text = ErrorCodeText(state->code))
        writer.Write("%s (0x%08x)", text, code);
    else
        writer.Write(" (0x%08x)", code);

    WriteExtraInformation(writer, *state);

    if (failed && state->nativeErrorCodeType == Platkit_ErrorState_NativeErrorCodeType::Errno)
    {
        char systemText[1024];
        const char* text = nullptr;
        if (detailed &&
            StrErrorResult(strerror_r(static_cast<int>(state->nativeErrorCode), systemText, sizeof(systemText)),
                           systemText, text))
            writer.Write(" - %s", text);
        writer.Write(" (errno:0x%08x)", static_cast<uint32_t>(state->nativeErrorCode));
    }
    return writer.Written() + 1;
}
} // namespace OxlenClassic
