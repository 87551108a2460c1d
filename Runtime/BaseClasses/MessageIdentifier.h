#pragma once
// An engine message ("OnTransformParentChanged", "OnCollisionEnter", ...), declared once as a
// static object by the subsystem that sends it. Every declaration joins the registry at static
// initialisation; CheckIntegrity (engine start, main thread) reports conflicting declarations and
// numbers the messages: the optimised ones first, each group by name, so that the optimised ids
// fit a script's 32-bit mask.
#include <cstddef>
#include <cstdint>

#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace Oxlen
{
class Type;
}
template <typename T, size_t Align>
class dynamic_array;

class MessageIdentifier
{
public:
    enum Options : int32_t
    {
        kNoOptions = 0,
        // Script hosts receive it through their general callback.
        kMessageToScripts = 1,
        // A disabled script host does not receive it.
        kMessageOnlyWhenEnabled = 4,
        // Gets one of the lowest ids and a bit in each script's mask of handled messages.
        kMessageOptimized = 8,
    };

    // Static objects only: the registry keeps the address.
    MessageIdentifier(const char* name, Options options = kNoOptions, const Oxlen::Type* parameterType = nullptr,
                      const char* scriptParameterClassName = nullptr);
    MessageIdentifier(const MessageIdentifier&) = delete;
    MessageIdentifier& operator=(const MessageIdentifier&) = delete;

    static void CheckIntegrity();
    static const dynamic_array<const MessageIdentifier*, 0>& GetRegisteredMessages();
    static int GetOptimizedMessageCount();

    const char* messageName;
    // The parameter's class name on the script side where it differs from the native type.
    const char* scriptParameterClassName;
    const Oxlen::Type* parameterType;
    int32_t options;
    // -1 until CheckIntegrity.
    mutable int32_t messageID;

private:
    RegisterRuntimeInitializeAndCleanup m_Registration;
};

constexpr MessageIdentifier::Options operator|(MessageIdentifier::Options a, MessageIdentifier::Options b)
{
    return MessageIdentifier::Options(int32_t(a) | int32_t(b));
}
