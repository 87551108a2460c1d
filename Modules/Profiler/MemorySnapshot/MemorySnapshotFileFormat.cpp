#include "Modules/Profiler/MemorySnapshot/MemorySnapshotFileFormat.h"

namespace memoryprofiling
{
const uint32_t s_EntryFormats[kEntryTypeCount] = {
#define MEMORY_SNAPSHOT_ENTRY(number, name, format) format,
#include "Modules/Profiler/MemorySnapshot/MemorySnapshotEntryTypes.def"
#undef MEMORY_SNAPSHOT_ENTRY
};
} // namespace memoryprofiling
