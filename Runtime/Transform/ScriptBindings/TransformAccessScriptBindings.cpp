#include "Runtime/Transform/ScriptBindings/TransformAccessScriptBindings.h"

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Scripting/Marshalling/CoreMirrors.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformAccessArray.h"
#include "Runtime/Transform/TransformChangeMarks.h"
#include "Runtime/Transform/TransformHierarchyMath.h"

namespace
{
using namespace Marshalling;
using namespace TransformInternal;

// A handle copied by a script may be stale or never set; it must name a slot of a hierarchy.
void RequireSlot(const TransformAccess& access)
{
    if (access.hierarchy != nullptr && access.index < access.hierarchy->capacity)
        return;
    scripting_raise_exception(
        Scripting::CreateNullReferenceException("The TransformAccess does not name a transform in a hierarchy."));
}

// World values are converted into the space of the parent slot; a root's are its local values.
Vector3f WorldToLocalPosition(const TransformAccess& access, Vector3f position)
{
    const int32_t parent = access.hierarchy->parentIndices[access.index];
    if (parent >= 0)
        InverseTransformPosition(TransformAccessReadOnly{access.hierarchy, uint32_t(parent)}, position);
    return position;
}
Quaternionf WorldToLocalRotation(const TransformAccess& access, Quaternionf rotation)
{
    const int32_t parent = access.hierarchy->parentIndices[access.index];
    if (parent >= 0)
        InverseTransformRotation(TransformAccessReadOnly{access.hierarchy, uint32_t(parent)}, rotation);
    return rotation;
}

uint64_t Masks(std::initializer_list<ChangeMaskKind> kinds)
{
    uint64_t mask = 0;
    for (ChangeMaskKind kind : kinds)
        mask |= GetChangeMask(kind);
    return mask;
}

// Scheduling the job already told the change dispatch that the hierarchy may change: only marks.
void StorePosition(const TransformAccess& access, const Vector3f& local)
{
    if (StoreLocalPosition(access, local))
        MarkChanged(access, Masks({kChangeLocalT, kChangeGlobalT}), Masks({kChangeGlobalT}));
}
void StoreRotation(const TransformAccess& access, const Quaternionf& local)
{
    if (StoreLocalRotation(access, local))
        MarkChanged(access, Masks({kChangeLocalR, kChangeGlobalR}), Masks({kChangeGlobalT, kChangeGlobalR}));
}
void StorePositionAndRotation(const TransformAccess& access, const Vector3f& position, const Quaternionf& rotation)
{
    const bool moved = StoreLocalPosition(access, position);
    const bool turned = StoreLocalRotation(access, rotation);
    uint64_t self = 0;
    uint64_t descendants = 0;
    if (moved)
        self |= Masks({kChangeLocalT, kChangeGlobalT});
    if (turned)
        self |= Masks({kChangeLocalR, kChangeGlobalR});
    if (moved || turned)
        descendants |= Masks({kChangeGlobalT});
    if (turned)
        descendants |= Masks({kChangeGlobalR});
    if (self != 0)
        MarkChanged(access, self, descendants);
}

void TransformAccess_CUSTOM_GetPosition(const TransformAccess& access, Vector3__& position)
{
    RequireSlot(access);
    Unmarshal(position, CalculateGlobalPosition(access));
}
void TransformAccess_CUSTOM_SetPosition(const TransformAccess& access, const Vector3__& position)
{
    RequireSlot(access);
    StorePosition(access, WorldToLocalPosition(access, MarshalValue<Vector3f>(position)));
}
void TransformAccess_CUSTOM_GetRotation(const TransformAccess& access, Quaternion__& rotation)
{
    RequireSlot(access);
    Unmarshal(rotation, CalculateGlobalRotation(access));
}
void TransformAccess_CUSTOM_SetRotation(const TransformAccess& access, const Quaternion__& rotation)
{
    RequireSlot(access);
    StoreRotation(access, WorldToLocalRotation(access, MarshalValue<Quaternionf>(rotation)));
}
void TransformAccess_CUSTOM_GetLocalPosition(const TransformAccess& access, Vector3__& position)
{
    RequireSlot(access);
    Unmarshal(position, access.hierarchy->localTransforms[access.index].position);
}
void TransformAccess_CUSTOM_SetLocalPosition(const TransformAccess& access, const Vector3__& position)
{
    RequireSlot(access);
    StorePosition(access, MarshalValue<Vector3f>(position));
}
void TransformAccess_CUSTOM_GetLocalRotation(const TransformAccess& access, Quaternion__& rotation)
{
    RequireSlot(access);
    Unmarshal(rotation, access.hierarchy->localTransforms[access.index].rotation);
}
void TransformAccess_CUSTOM_SetLocalRotation(const TransformAccess& access, const Quaternion__& rotation)
{
    RequireSlot(access);
    StoreRotation(access, MarshalValue<Quaternionf>(rotation));
}
void TransformAccess_CUSTOM_GetLocalScale(const TransformAccess& access, Vector3__& scale)
{
    RequireSlot(access);
    Unmarshal(scale, access.hierarchy->localTransforms[access.index].scale);
}
// The store also recomputes the slot's scale kind.
void TransformAccess_CUSTOM_SetLocalScale(const TransformAccess& access, const Vector3__& scale)
{
    RequireSlot(access);
    if (StoreLocalScale(access, MarshalValue<Vector3f>(scale)))
        MarkChanged(access, Masks({kChangeLocalS, kChangeGlobalS}),
                    Masks({kChangeGlobalT, kChangeGlobalR, kChangeGlobalS}));
}
void TransformAccess_CUSTOM_GetPositionAndRotation_Internal(const TransformAccess& access, Vector3__& position,
                                                            Quaternion__& rotation)
{
    RequireSlot(access);
    Vector3f p;
    Quaternionf q;
    CalculateGlobalPositionAndRotation(access, p, q);
    Unmarshal(position, p);
    Unmarshal(rotation, q);
}
void TransformAccess_CUSTOM_SetPositionAndRotation_Internal(const TransformAccess& access, const Vector3__& position,
                                                            const Quaternion__& rotation)
{
    RequireSlot(access);
    Vector3f p = MarshalValue<Vector3f>(position);
    Quaternionf q = MarshalValue<Quaternionf>(rotation);
    const int32_t parent = access.hierarchy->parentIndices[access.index];
    if (parent >= 0)
        InverseTransformPositionAndRotation(TransformAccessReadOnly{access.hierarchy, uint32_t(parent)}, p, q);
    StorePositionAndRotation(access, p, q);
}
void TransformAccess_CUSTOM_GetLocalPositionAndRotation_Internal(const TransformAccess& access, Vector3__& position,
                                                                 Quaternion__& rotation)
{
    RequireSlot(access);
    const TransformTRS& local = access.hierarchy->localTransforms[access.index];
    Unmarshal(position, local.position);
    Unmarshal(rotation, local.rotation);
}
void TransformAccess_CUSTOM_SetLocalPositionAndRotation_Internal(const TransformAccess& access,
                                                                 const Vector3__& position,
                                                                 const Quaternion__& rotation)
{
    RequireSlot(access);
    StorePositionAndRotation(access, MarshalValue<Vector3f>(position), MarshalValue<Quaternionf>(rotation));
}
void TransformAccess_CUSTOM_GetLocalToWorldMatrix(const TransformAccess& access, Matrix4x4__& matrix)
{
    RequireSlot(access);
    Matrix4x4f m;
    CalculateLocalToWorldMatrix(access, m);
    Unmarshal(matrix, m);
}
void TransformAccess_CUSTOM_GetWorldToLocalMatrix(const TransformAccess& access, Matrix4x4__& matrix)
{
    RequireSlot(access);
    Matrix4x4f m;
    CalculateWorldToLocalMatrix(access, m);
    Unmarshal(matrix, m);
}

// The array calls: the script's pointer must be one Create returned.
TransformAccessArray* ArrayOrRefusal(void* array, ScriptingExceptionPtr& exception)
{
    if (array == nullptr)
        exception = Scripting::CreateArgumentNullException("transformAccessArray");
    return static_cast<TransformAccessArray*>(array);
}

bool IsIndexInArray(const TransformAccessArray& array, int index, ScriptingExceptionPtr& exception)
{
    if (static_cast<uint32_t>(index) < GetTransformsLength(array))
        return true;
    exception = Scripting::CreateOutOfRangeException("Index (%d) is out of range TransformAccessArray.Length (%d)",
                                                     index, static_cast<int>(GetTransformsLength(array)));
    return false;
}

bool IsCapacity(int capacity, ScriptingExceptionPtr& exception)
{
    if (capacity >= 0)
        return true;
    exception = Scripting::CreateArgumentException("TransformAccessArray capacity (%d) must not be negative", capacity);
    return false;
}

Transform* TransformOf(ScriptingBackendNativeObjectPtrOpaque* transform)
{
    return CachedObjectOfType<Transform>(ScriptingObjectPtr(transform));
}

// work(array, exception) on the array behind the pointer, after the guard.
template <typename Work>
auto OnArray(const char* member, void* pointer, Work work)
{
    using Result = decltype(work(std::declval<TransformAccessArray&>(), std::declval<ScriptingExceptionPtr&>()));
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD(member);
    if constexpr (std::is_void_v<Result>)
    {
        if (TransformAccessArray* array = ArrayOrRefusal(pointer, exception))
            work(*array, exception);
        RaiseIfSet(exception);
    }
    else
    {
        Result result{};
        if (TransformAccessArray* array = ArrayOrRefusal(pointer, exception))
            result = work(*array, exception);
        RaiseIfSet(exception);
        return result;
    }
}

void* TransformAccessArray_CUSTOM_Create(int capacity, int desiredJobCount)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("Create");
    TransformAccessArray* array = nullptr;
    if (IsCapacity(capacity, exception))
        array = CreateTransformAccessArray(static_cast<uint32_t>(capacity), desiredJobCount);
    RaiseIfSet(exception);
    return array;
}

void TransformAccessArray_CUSTOM_DestroyTransformAccessArray(void* array)
{
    OXLEN_SCRIPTING_GUARD("DestroyTransformAccessArray");
    DestroyTransformAccessArray(static_cast<TransformAccessArray*>(array));
}

void TransformAccessArray_CUSTOM_SetTransforms(void* pointer, ScriptingBackendNativeArrayPtrOpaque* transforms_)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("SetTransforms");
    {
        ArrayMarshaller<OxlenObjectArrayElement<Transform>, Transform*, true> transforms;
        transforms.Marshal(transforms_, &exception);
        TransformAccessArray* array = ArrayOrRefusal(pointer, exception);
        if (array != nullptr && !exception.IsSet())
        {
            const dynamic_array<Transform*>& list = transforms;
            SetTransforms(*array, list.data(), static_cast<uint32_t>(list.size()));
        }
    }
    RaiseIfSet(exception);
}

void TransformAccessArray_CUSTOM_Add(void* pointer, ScriptingBackendNativeObjectPtrOpaque* transform)
{
    OnArray("Add", pointer,
            [&](TransformAccessArray& array, ScriptingExceptionPtr&) { AddTransform(array, TransformOf(transform)); });
}

void TransformAccessArray_CUSTOM_RemoveAtSwapBack(void* pointer, int index)
{
    OnArray("RemoveAtSwapBack", pointer,
            [&](TransformAccessArray& array, ScriptingExceptionPtr& exception)
            {
                if (IsIndexInArray(array, index, exception))
                    RemoveTransformSwapBack(array, static_cast<uint32_t>(index));
            });
}

// Read by jobs through the script's pointer: no guard.
const void* TransformAccessArray_CUSTOM_GetSortedTransformAccess(void* array)
{
    return array != nullptr ? GetSortedTransformAccessPtr(*static_cast<TransformAccessArray*>(array)) : nullptr;
}
const void* TransformAccessArray_CUSTOM_GetSortedToUserIndex(void* array)
{
    return array != nullptr ? GetSortedToUserIndex(*static_cast<TransformAccessArray*>(array)) : nullptr;
}

int TransformAccessArray_CUSTOM_GetLength(void* pointer)
{
    return OnArray("GetLength", pointer,
                   [&](TransformAccessArray& array, ScriptingExceptionPtr&)
                   { return static_cast<int>(GetTransformsLength(array)); });
}

int TransformAccessArray_CUSTOM_GetCapacity(void* pointer)
{
    return OnArray("GetCapacity", pointer,
                   [&](TransformAccessArray& array, ScriptingExceptionPtr&)
                   { return static_cast<int>(GetTransformsCapacity(array)); });
}

void TransformAccessArray_CUSTOM_SetCapacity(void* pointer, int capacity)
{
    OnArray("SetCapacity", pointer,
            [&](TransformAccessArray& array, ScriptingExceptionPtr& exception)
            {
                if (IsCapacity(capacity, exception))
                    SetTransformsCapacity(array, static_cast<uint32_t>(capacity));
            });
}

ScriptingBackendNativeObjectPtrOpaque* TransformAccessArray_CUSTOM_GetTransform(void* pointer, int index)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("GetTransform");
    ScriptingObjectPtr result;
    {
        TransformAccessArray* array = ArrayOrRefusal(pointer, exception);
        if (array != nullptr && IsIndexInArray(*array, index, exception))
            StoreReference(
                result, Scripting::ScriptingWrapperFor(GetTransformAtUserIndex(*array, static_cast<uint32_t>(index))));
    }
    RaiseIfSet(exception);
    return result.GetBackendPointer();
}

void TransformAccessArray_CUSTOM_SetTransform(void* pointer, int index,
                                              ScriptingBackendNativeObjectPtrOpaque* transform)
{
    OnArray("SetTransform", pointer,
            [&](TransformAccessArray& array, ScriptingExceptionPtr& exception)
            {
                if (IsIndexInArray(array, index, exception))
                    SetTransformAtUserIndex(array, static_cast<uint32_t>(index), TransformOf(transform));
            });
}

#define OXLEN_ACCESS_CALL(name)                                                                                        \
    OXLEN_INTERNAL_CALL("OxlenEngine.Jobs.TransformAccess::" #name, TransformAccess_CUSTOM_##name)
#define OXLEN_ARRAY_CALL(name)                                                                                         \
    OXLEN_INTERNAL_CALL("OxlenEngine.Jobs.TransformAccessArray::" #name, TransformAccessArray_CUSTOM_##name)

const InternalCallEntry kTransformAccessBindings[] = {
    OXLEN_ACCESS_CALL(GetPosition),
    OXLEN_ACCESS_CALL(SetPosition),
    OXLEN_ACCESS_CALL(GetRotation),
    OXLEN_ACCESS_CALL(SetRotation),
    OXLEN_ACCESS_CALL(GetLocalPosition),
    OXLEN_ACCESS_CALL(SetLocalPosition),
    OXLEN_ACCESS_CALL(GetLocalRotation),
    OXLEN_ACCESS_CALL(SetLocalRotation),
    OXLEN_ACCESS_CALL(GetLocalScale),
    OXLEN_ACCESS_CALL(SetLocalScale),
    OXLEN_ACCESS_CALL(GetPositionAndRotation_Internal),
    OXLEN_ACCESS_CALL(SetPositionAndRotation_Internal),
    OXLEN_ACCESS_CALL(GetLocalPositionAndRotation_Internal),
    OXLEN_ACCESS_CALL(SetLocalPositionAndRotation_Internal),
    OXLEN_ACCESS_CALL(GetLocalToWorldMatrix),
    OXLEN_ACCESS_CALL(GetWorldToLocalMatrix),
    OXLEN_ARRAY_CALL(Create),
    OXLEN_ARRAY_CALL(DestroyTransformAccessArray),
    OXLEN_ARRAY_CALL(SetTransforms),
    OXLEN_ARRAY_CALL(Add),
    OXLEN_ARRAY_CALL(RemoveAtSwapBack),
    OXLEN_ARRAY_CALL(GetSortedTransformAccess),
    OXLEN_ARRAY_CALL(GetSortedToUserIndex),
    OXLEN_ARRAY_CALL(GetLength),
    OXLEN_ARRAY_CALL(GetCapacity),
    OXLEN_ARRAY_CALL(SetCapacity),
    OXLEN_ARRAY_CALL(GetTransform),
    OXLEN_ARRAY_CALL(SetTransform),
};

#undef OXLEN_ACCESS_CALL
#undef OXLEN_ARRAY_CALL
} // namespace

InternalCallTable GetTransformAccessBindings()
{
    return MakeInternalCallTable(kTransformAccessBindings);
}
