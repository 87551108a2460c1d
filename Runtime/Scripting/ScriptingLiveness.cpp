#include "Runtime/Scripting/ScriptingLiveness.h"

#include "Runtime/Scripting/NatrunBinding.h"

using namespace NatrunBinding;

void* scripting_liveness_allocate_struct(ScriptingClassPtr filter, int initialCapacity,
                                         ScriptingLivenessRegisterCallback registerObjects, void* userData,
                                         ScriptingLivenessReallocateCallback reallocate)
{
    return natrun_oxlen_liveness_allocate_struct(filter, initialCapacity, registerObjects, userData, reallocate);
}

void scripting_liveness_calculation_from_root(ScriptingObjectPtr root, void* state)
{
    natrun_oxlen_liveness_calculation_from_root(root.GetBackendPointer(), state);
}

void scripting_liveness_calculation_from_statics(void* state)
{
    natrun_oxlen_liveness_calculation_from_statics(state);
}

void scripting_liveness_finalize(void* state)
{
    natrun_oxlen_liveness_finalize(state);
}

void scripting_liveness_free_struct(void* state)
{
    natrun_oxlen_liveness_free_struct(state);
}
