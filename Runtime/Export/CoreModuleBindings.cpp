#include "Runtime/Export/CoreModuleBindings.h"

#include "Runtime/Scripting/RegisterAllInternalCalls.h"

#define OXLEN_CORE_BINDINGS(Name) InternalCallTable Get##Name##Bindings();
#include "Runtime/Export/CoreModuleBindings.def"
#undef OXLEN_CORE_BINDINGS

namespace
{
InternalCallTable (*const kCoreBindingTables[])() = {
#define OXLEN_CORE_BINDINGS(Name) &Get##Name##Bindings,
#include "Runtime/Export/CoreModuleBindings.def"
#undef OXLEN_CORE_BINDINGS
};
} // namespace

void ExportCoreBindingsNew()
{
    for (InternalCallTable (*table)() : kCoreBindingTables)
        RegisterInternalCalls(table());
}

size_t GetCoreBindingCount()
{
    size_t count = 0;
    for (InternalCallTable (*table)() : kCoreBindingTables)
        count += table().count;
    return count;
}
