#include "Runtime/Core/Callbacks/GlobalCallbacks.h"

#include <type_traits>

// Nothing to destroy at exit: registrations made by static constructors of other units stay valid
// until the very end.
static_assert(std::is_trivially_destructible_v<GlobalCallbacks>);

namespace
{
constinit GlobalCallbacks s_GlobalCallbacks;
} // namespace

GlobalCallbacks& GlobalCallbacks::Get()
{
    return s_GlobalCallbacks;
}
