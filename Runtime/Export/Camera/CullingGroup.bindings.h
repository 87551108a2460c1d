#pragma once
// The native side of the script class OxlenEngine.CullingGroup, whose managed objects own a native
// culling group through their pointer field: creation, disposal, visibility and distance queries and
// the distance settings, over the culling subsystem's interfaces (CullingGroupServices.h).
#include "Runtime/Scripting/InternalCallTable.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class ICullingGroup;
class ScriptingExceptionPtr;
struct Vector3f;

namespace CullingGroup_Bindings
{
// Null, with the unavailable-operation exception in the slot, without the culling subsystem.
ICullingGroup* Init(ScriptingObjectPtr managed, ScriptingExceptionPtr* exception);
// Null is ignored.
void Dispose(ICullingGroup* group);
// Logs that the group was finalized without Dispose; the group is left as it is (it may still be
// registered with the main thread's culling).
void FinalizerFailure(ICullingGroup* group);
int QueryIndices(ICullingGroup& group, bool visible, int distanceIndex, int options, ScriptingArrayPtr result,
                 int firstIndex, ScriptingExceptionPtr* exception);
bool IsVisible(ICullingGroup& group, int index, ScriptingExceptionPtr* exception);
int GetDistance(ICullingGroup& group, int index, ScriptingExceptionPtr* exception);
void SetBoundingDistances(ICullingGroup& group, ScriptingArrayPtr distances);
void SetDistanceReferencePoint(ICullingGroup& group, const Vector3f& point);
} // namespace CullingGroup_Bindings

InternalCallTable GetCullingGroupBindings();
