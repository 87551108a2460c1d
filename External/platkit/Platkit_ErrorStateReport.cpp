#include "External/platkit/Platkit_ErrorStateReport.h"

namespace OxlenClassic
{
namespace
{
void Raise(Platkit_ErrorState* state, Platkit_ErrorCode code, Platkit_ErrorState_NativeErrorCodeType nativeType,
           int64_t nativeCode, Platkit_ErrorState_ExtraInformationType extraType, uint64_t extraInformation)
{
    if (Platkit_ErrorState_HasError(state))
        return;
    *state = Platkit_ErrorState{};
    state->code = code;
    state->nativeErrorCodeType = nativeType;
    state->nativeErrorCode = nativeCode;
    state->extraInformationType = extraType;
    state->extraInformation = extraInformation;
}
} // namespace

void Platkit_ErrorState_RaiseError(Platkit_ErrorState* state, Platkit_ErrorCode code)
{
    Raise(state, code, Platkit_ErrorState_NativeErrorCodeType::None, 0, Platkit_ErrorState_ExtraInformationType::None,
          0);
}

void Platkit_ErrorState_RaiseInvalidArgument(Platkit_ErrorState* state)
{
    Raise(state, Platkit_ErrorCode::InvalidArgument, Platkit_ErrorState_NativeErrorCodeType::None, 0,
          Platkit_ErrorState_ExtraInformationType::StaticString,
          reinterpret_cast<uintptr_t>(Platkit_StrippedArgumentName));
}

void Platkit_ErrorState_RaiseErrno(Platkit_ErrorState* state, Platkit_ErrorCode code, int errorNumber)
{
    Raise(state, code, Platkit_ErrorState_NativeErrorCodeType::Errno, errorNumber,
          Platkit_ErrorState_ExtraInformationType::None, 0);
}

void Platkit_ErrorState_RaiseStaticText(Platkit_ErrorState* state, Platkit_ErrorCode code, const char* text,
                                        int errorNumber)
{
    Raise(state, code,
          errorNumber != 0 ? Platkit_ErrorState_NativeErrorCodeType::Errno
                           : Platkit_ErrorState_NativeErrorCodeType::None,
          errorNumber, Platkit_ErrorState_ExtraInformationType::StaticString, reinterpret_cast<uintptr_t>(text));
}

void Platkit_ErrorState_RaiseFormattedText(Platkit_ErrorState* state, Platkit_ErrorCode code,
                                           const WithFormattedString& text)
{
    Raise(state, code, Platkit_ErrorState_NativeErrorCodeType::None, 0,
          Platkit_ErrorState_ExtraInformationType::FormattedString, text.generation);
}
} // namespace OxlenClassic
