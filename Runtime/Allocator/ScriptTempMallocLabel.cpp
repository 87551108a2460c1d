#include "Runtime/Allocator/ScriptTempMallocLabel.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

MemLabelId* g_ScriptTempMallocLabel = nullptr;

namespace
{
RegisterRuntimeInitializeAndCleanup s_ScriptTempMallocLabelRecord(CreateScriptTempMallocLabel,
                                                                  DestroyScriptTempMallocLabel, 0);
} // namespace

const MemLabelId& GetScriptTempMallocLabel()
{
    return g_ScriptTempMallocLabel != nullptr ? *g_ScriptTempMallocLabel : kMemUtility;
}

void CreateScriptTempMallocLabel(void*)
{
    // The label object itself is the root that everything allocated under the label is charged to.
    MemLabelId* label = OXLEN_NEW_AUTOLABEL(MemLabelId, kMemUtility, "UnsafeUtility", "Malloc(Temp) Pool");
    *label = MemLabelId(kMemUtilityId, get_root_reference(label, kMemUtility));
    g_ScriptTempMallocLabel = label;
}

void DestroyScriptTempMallocLabel(void*)
{
    OXLEN_DELETE(g_ScriptTempMallocLabel, kMemUtility);
}
