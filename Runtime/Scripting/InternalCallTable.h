#pragma once
// The internal calls of one binding file as the registration walks them: each managed name
// ("Namespace.Class::member") with its wrapper, in registration order.
#include <cstddef>

struct InternalCallEntry
{
    const char* name;
    const void* function;
};

struct InternalCallTable
{
    const InternalCallEntry* entries;
    size_t count;
};

template <size_t Count>
constexpr InternalCallTable MakeInternalCallTable(const InternalCallEntry (&entries)[Count])
{
    return InternalCallTable{entries, Count};
}

// An entry of a table: the wrapper's address whatever its signature.
#define OXLEN_INTERNAL_CALL(name, wrapper)                                                                             \
    InternalCallEntry                                                                                                  \
    {                                                                                                                  \
        name, reinterpret_cast<const void*>(&wrapper)                                                                  \
    }
