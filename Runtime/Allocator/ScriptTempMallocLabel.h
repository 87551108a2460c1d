#pragma once
// The label of the temporary memory that script code allocates (the per-thread block-doubling
// allocator): Utility, charged to one allocation root "UnsafeUtility" / "Malloc(Temp) Pool". The
// label is created at engine start and destroyed at engine shutdown.
#include "Runtime/Allocator/MemLabel.h"

// Null outside engine start and shutdown.
extern MemLabelId* g_ScriptTempMallocLabel;

// The label, or plain kMemUtility while it does not exist.
const MemLabelId& GetScriptTempMallocLabel();

// The start-up and shutdown work of the label (runtime initialise/clean-up record, order 0).
void CreateScriptTempMallocLabel(void*);
void DestroyScriptTempMallocLabel(void*);
