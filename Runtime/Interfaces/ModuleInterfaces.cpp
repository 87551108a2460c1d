#include "Runtime/Interfaces/ModuleInterfaces.h"

// No locking: modules install and clear their interfaces on the main thread during their
// initialisation and clean-up; readers on other threads rely on the pointer being stable in between.
namespace
{
// One slot per interface class, null at load time.
template <typename Interface>
constinit Interface* s_Interface = nullptr;
} // namespace

#define OXLEN_MODULE_INTERFACE(Class, Getter, Setter)                                                                  \
    Class* Getter()                                                                                                    \
    {                                                                                                                  \
        return s_Interface<Class>;                                                                                     \
    }                                                                                                                  \
    void Setter(Class* implementation)                                                                                 \
    {                                                                                                                  \
        s_Interface<Class> = implementation;                                                                           \
    }
#define OXLEN_ABSENT_MODULE_INTERFACE(Class, Getter)                                                                   \
    Class* Getter()                                                                                                    \
    {                                                                                                                  \
        return nullptr;                                                                                                \
    }
#include "Runtime/Interfaces/ModuleInterfaces.def"
#undef OXLEN_MODULE_INTERFACE
#undef OXLEN_ABSENT_MODULE_INTERFACE
