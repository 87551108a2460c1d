#pragma once
// Operations refused while certain callbacks run: a global set of bits plus bits per instance id.
// Callers save the old value, set the new one and restore the old one on scope exit. Main thread.
#include <cstdint>

enum ExecutionRestrictions : int32_t
{
    kNoRestriction = 0,
    // Immediate destruction and synchronous scene unloading are refused.
    kRestrictImmediateDestroy = 1,
    // Messages to game objects are refused.
    kRestrictSendMessage = 2,
    kRestrictCameraRender = 4,
    // Per instance id: the transform is inside SetParent; its Transform component stays.
    kRestrictInSetParent = 8,
};

ExecutionRestrictions GetExecutionRestrictions();
// Returns the previous value.
ExecutionRestrictions SetExecutionRestrictions(ExecutionRestrictions restrictions);
// 0 for an id without restrictions.
ExecutionRestrictions GetExecutionRestrictions(int32_t instanceID);
// Returns the previous value; 0 removes the id's entry.
ExecutionRestrictions SetExecutionRestrictions(int32_t instanceID, ExecutionRestrictions restrictions);
