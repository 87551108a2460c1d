#pragma once
// The core module's internal calls: every binding file's table (CoreModuleBindings.def), handed to
// the managed runtime in table order by the module's internal-call registration.
#include <cstddef>

// Registers every entry of every table, in order.
void ExportCoreBindingsNew();
// The number of registrations ExportCoreBindingsNew makes.
size_t GetCoreBindingCount();
