#include "Runtime/Export/Camera/CullingGroup.bindings.h"

#include "Runtime/Export/Camera/CullingGroupServices.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Scripting/Marshalling/CoreMirrors.h"
#include "Runtime/Scripting/ScriptingBindings.h"

namespace
{
using namespace Marshalling;

ICullingSystem* s_CullingSystem = nullptr;

// The group of a native-pointer instance: null, or a null pointer, is refused for "_oxlen_self".
ICullingGroup* ResolveSelf(IntPtrObjectHolder<ICullingGroup>& self, ScriptingExceptionPtr& exception)
{
    ICullingGroup* group = self.GetPointer();
    if (group == nullptr)
        exception = Scripting::CreateArgumentNullException("_oxlen_self");
    return group;
}

bool IsSphereIndex(ICullingGroup& group, int index, ScriptingExceptionPtr* exception)
{
    if (index >= 0 && index < group.GetBoundingSphereCount())
        return true;
    *exception = Scripting::CreateOutOfRangeException("Sphere index is out of range.");
    return false;
}

// static IntPtr CullingGroup.Init(object scripting)
void* CullingGroup_CUSTOM_Init(ScriptingBackendNativeObjectPtrOpaque* scripting)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("Init");
    ICullingGroup* group = CullingGroup_Bindings::Init(ScriptingObjectPtr(scripting), &exception);
    RaiseIfSet(exception);
    return group;
}

// void CullingGroup.DisposeInternal()
void CullingGroup_CUSTOM_DisposeInternal(ScriptingBackendNativeObjectPtrOpaque* self_)
{
    OXLEN_SCRIPTING_GUARD("DisposeInternal");
    IntPtrObjectHolder<ICullingGroup> self(self_);
    CullingGroup_Bindings::Dispose(self.GetPointer());
}

// void CullingGroup.FinalizerFailure(); the finalizer thread's call: no guard.
void CullingGroup_CUSTOM_FinalizerFailure(ScriptingBackendNativeObjectPtrOpaque* self_)
{
    IntPtrObjectHolder<ICullingGroup> self(self_);
    CullingGroup_Bindings::FinalizerFailure(self.GetPointer());
}

// int CullingGroup.QueryIndices(bool visible, int distanceIndex, CullingQueryOptions options,
// int[] result, int firstIndex)
int CullingGroup_CUSTOM_QueryIndices(ScriptingBackendNativeObjectPtrOpaque* self_, unsigned char visible,
                                     int distanceIndex, int options, ScriptingBackendNativeArrayPtrOpaque* result,
                                     int firstIndex)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("QueryIndices");
    int written = 0;
    {
        IntPtrObjectHolder<ICullingGroup> self(self_);
        if (ICullingGroup* group = ResolveSelf(self, exception))
            written = CullingGroup_Bindings::QueryIndices(*group, visible != 0, distanceIndex, options,
                                                          ScriptingArrayPtr(result), firstIndex, &exception);
    }
    RaiseIfSet(exception);
    return written;
}

// bool CullingGroup.IsVisible(int index)
unsigned char CullingGroup_CUSTOM_IsVisible(ScriptingBackendNativeObjectPtrOpaque* self_, int index)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("IsVisible");
    bool visible = false;
    {
        IntPtrObjectHolder<ICullingGroup> self(self_);
        if (ICullingGroup* group = ResolveSelf(self, exception))
            visible = CullingGroup_Bindings::IsVisible(*group, index, &exception);
    }
    RaiseIfSet(exception);
    return visible;
}

// int CullingGroup.GetDistance(int index)
int CullingGroup_CUSTOM_GetDistance(ScriptingBackendNativeObjectPtrOpaque* self_, int index)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("GetDistance");
    int distance = 0;
    {
        IntPtrObjectHolder<ICullingGroup> self(self_);
        if (ICullingGroup* group = ResolveSelf(self, exception))
            distance = CullingGroup_Bindings::GetDistance(*group, index, &exception);
    }
    RaiseIfSet(exception);
    return distance;
}

// void CullingGroup.SetBoundingDistances(float[] distances)
void CullingGroup_CUSTOM_SetBoundingDistances(ScriptingBackendNativeObjectPtrOpaque* self_,
                                              ScriptingBackendNativeArrayPtrOpaque* distances)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("SetBoundingDistances");
    {
        IntPtrObjectHolder<ICullingGroup> self(self_);
        if (ICullingGroup* group = ResolveSelf(self, exception))
            CullingGroup_Bindings::SetBoundingDistances(*group, ScriptingArrayPtr(distances));
    }
    RaiseIfSet(exception);
}

// void CullingGroup.SetDistanceReferencePoint_InternalVector3(Vector3 point)
void CullingGroup_CUSTOM_SetDistanceReferencePoint_InternalVector3_Injected(
    ScriptingBackendNativeObjectPtrOpaque* self_, const Vector3__& point)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("SetDistanceReferencePoint_InternalVector3");
    {
        IntPtrObjectHolder<ICullingGroup> self(self_);
        if (ICullingGroup* group = ResolveSelf(self, exception))
            CullingGroup_Bindings::SetDistanceReferencePoint(*group, Vector3f(point.x, point.y, point.z));
    }
    RaiseIfSet(exception);
}

const InternalCallEntry kCullingGroupBindings[] = {
    OXLEN_INTERNAL_CALL("OxlenEngine.CullingGroup::Init", CullingGroup_CUSTOM_Init),
    OXLEN_INTERNAL_CALL("OxlenEngine.CullingGroup::DisposeInternal", CullingGroup_CUSTOM_DisposeInternal),
    OXLEN_INTERNAL_CALL("OxlenEngine.CullingGroup::FinalizerFailure", CullingGroup_CUSTOM_FinalizerFailure),
    OXLEN_INTERNAL_CALL("OxlenEngine.CullingGroup::QueryIndices", CullingGroup_CUSTOM_QueryIndices),
    OXLEN_INTERNAL_CALL("OxlenEngine.CullingGroup::IsVisible", CullingGroup_CUSTOM_IsVisible),
    OXLEN_INTERNAL_CALL("OxlenEngine.CullingGroup::GetDistance", CullingGroup_CUSTOM_GetDistance),
    OXLEN_INTERNAL_CALL("OxlenEngine.CullingGroup::SetBoundingDistances", CullingGroup_CUSTOM_SetBoundingDistances),
    OXLEN_INTERNAL_CALL("OxlenEngine.CullingGroup::SetDistanceReferencePoint_InternalVector3_Injected",
                        CullingGroup_CUSTOM_SetDistanceReferencePoint_InternalVector3_Injected),
};
} // namespace

ICullingSystem* GetICullingSystem()
{
    return s_CullingSystem;
}

void SetICullingSystem(ICullingSystem* system)
{
    s_CullingSystem = system;
}

namespace CullingGroup_Bindings
{
ICullingGroup* Init(ScriptingObjectPtr managed, ScriptingExceptionPtr* exception)
{
    ICullingSystem* system = GetICullingSystem();
    if (system == nullptr)
    {
        *exception = Scripting::CreateUnavailableOperationException("CullingGroup");
        return nullptr;
    }
    ICullingGroup* group = system->CreateCullingGroup();
    if (group != nullptr)
        group->SetScriptingObject(managed);
    return group;
}

void Dispose(ICullingGroup* group)
{
    if (group == nullptr)
        return;
    if (ICullingSystem* system = GetICullingSystem())
        system->DestroyCullingGroup(group);
}

void FinalizerFailure(ICullingGroup*)
{
    DebugStringToFile("Culling group was not disposed. You have to call Dispose explicitly from the main thread. "
                      "This will likely result in a crash.",
                      __FILE__, __LINE__, -1, kLogModeError);
}

int QueryIndices(ICullingGroup& group, bool visible, int distanceIndex, int options, ScriptingArrayPtr result,
                 int firstIndex, ScriptingExceptionPtr* exception)
{
    if (firstIndex < 0)
    {
        *exception = Scripting::CreateOutOfRangeException("firstIndex must not be negative.");
        return 0;
    }
    const uint32_t size = scripting_array_length_safe(result);
    unsigned* indices =
        size != 0 ? static_cast<unsigned*>(scripting_array_element_ptr(result, 0, sizeof(int))) : nullptr;
    return group.QueryIndices(visible, distanceIndex, options, indices, unsigned(firstIndex), size);
}

bool IsVisible(ICullingGroup& group, int index, ScriptingExceptionPtr* exception)
{
    return IsSphereIndex(group, index, exception) && group.IsVisible(index);
}

int GetDistance(ICullingGroup& group, int index, ScriptingExceptionPtr* exception)
{
    return IsSphereIndex(group, index, exception) ? group.GetDistance(index) : 0;
}

void SetBoundingDistances(ICullingGroup& group, ScriptingArrayPtr distances)
{
    const uint32_t count = scripting_array_length_safe(distances);
    const float* values =
        count != 0 ? static_cast<const float*>(scripting_array_element_ptr(distances, 0, sizeof(float))) : nullptr;
    group.SetBoundingDistances(values, count);
}

void SetDistanceReferencePoint(ICullingGroup& group, const Vector3f& point)
{
    group.SetDistanceReferencePoint(point);
}
} // namespace CullingGroup_Bindings

InternalCallTable GetCullingGroupBindings()
{
    return MakeInternalCallTable(kCullingGroupBindings);
}
