// The command functions of the reference-remapping visitor and the visit of one managed object.
// Each engine-object reference held in managed memory is shown to the visitor as an instance id;
// the id the functor returns is written back as its object only when the visitor writes back.
// Plain data is never read or written. The instances held by managed-reference fields are visited
// after the fields, each once, so that the references inside them are remapped too.
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ClassCommands.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/CommandTargets.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ExecuteSerializationCommands.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/LinearCollectionField.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ManagedReferencesTransferState.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ReferencesBlock.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SimpleNativeClassConverter.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/TransferScriptingObject.h"
#include "Runtime/Mono/TransferPPtrToMonoObject.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Serialize/PPtrTransfer.h"
#include "Runtime/Serialize/RemapPPtrTransfer.h"

namespace
{
constexpr int kReferenceSize = 8;
constexpr TransferMetaFlags kMetaCharacter = TransferMetaFlags(0x2000000);
constexpr TransferMetaFlags kMetaReferencesBlock = TransferMetaFlags(1);

RemapPPtrTransfer& RemapperOf(const RuntimeSerializationCommandInfo& info)
{
    return *static_cast<RemapPPtrTransfer*>(info.transfer);
}

// Plain data, strings included, holds no references.
void Transfer_PlainData(const SerializationCommandArguments&, RuntimeSerializationCommandInfo& info)
{
    RemapperOf(info).ClearDidReadLastPPtrProperty();
}

// Wrappers of native values hold no references. With write back each is given its own value again:
// a null field or element gets a new wrapper of default values.
template <typename V, bool IsArray>
void Transfer_SimpleNativeClass(const SerializationCommandArguments& args, RuntimeSerializationCommandInfo& info)
{
    typedef Converter_SimpleNativeClass<V> Converter;
    RemapPPtrTransfer& transfer = RemapperOf(info);
    transfer.ClearDidReadLastPPtrProperty();
    if (!transfer.IsStoringManagedReferences())
        return;
    const StaticTransferFieldInfo& field = args.staticInfo;
    if constexpr (!IsArray)
    {
        if (info.target.HasData())
            Converter::ToField(info.target, field, Converter::FromField(info.target, field), transfer);
    }
    else
    {
        const ArrayInfo& holder = *info.array;
        for (int32_t i = 0; i < holder.length; ++i)
            Converter::ToElement(holder, i, Converter::FromElement(holder, i, field.elementClass), field.elementClass,
                                 transfer);
    }
}

template <typename V>
void AddSimpleNativeClassGroup(TransferFunctionScriptingTraits& traits, ScriptingClassPtr klass)
{
    if (klass != nullptr)
        traits.groups.push_back({klass, &Transfer_SimpleNativeClass<V, false>, &Transfer_SimpleNativeClass<V, true>,
                                 nullptr, kMetaNone, false});
}

// The ids of the field's objects, visited under the field's meta flags.
void VisitReferences(RemapPPtrTransfer& transfer, const StaticTransferFieldInfo& field,
                     dynamic_array<PPtr<Object>>& ids)
{
    transfer.ClearDidReadLastPPtrProperty();
    if (field.metaFlags != kMetaNone)
        transfer.PushMetaFlag(field.metaFlags);
    for (PPtr<Object>& id : ids)
        transfer.Transfer(id, field.name);
    if (field.metaFlags != kMetaNone)
        transfer.PopMetaFlag();
}

ScriptingObjectPtr ObjectOf(const RemapPPtrTransfer& transfer, const PPtr<Object>& id)
{
    return TransferPPtrToMonoObject(id.GetInstanceID(), transfer.GetFlags(), transfer.GetResolver());
}

template <bool IsArray>
void Transfer_OxlenEngineObject(const SerializationCommandArguments& args, RuntimeSerializationCommandInfo& info)
{
    RemapPPtrTransfer& transfer = RemapperOf(info);
    dynamic_array<PPtr<Object>> ids(kMemTempAlloc);
    if constexpr (!IsArray)
    {
        ids.resize_initialized(1);
        if (info.target.HasData())
            ids[0].SetInstanceID(Scripting::GetInstanceIDFor(info.target.GetReferenceAt(args.staticInfo.offset)));
        VisitReferences(transfer, args.staticInfo, ids);
        if (transfer.IsStoringManagedReferences() && info.target.HasData())
            info.target.SetValueOnField(args.staticInfo.offset, ObjectOf(transfer, ids[0]));
    }
    else
    {
        const ArrayInfo& holder = *info.array;
        for (int32_t i = 0; i < holder.length; ++i)
            ids.push_back(PPtr<Object>(
                Scripting::GetInstanceIDFor(Scripting::GetScriptingArrayObjectElementNoRefImpl(holder.array, i))));
        VisitReferences(transfer, args.staticInfo, ids);
        if (!transfer.IsStoringManagedReferences())
            return;
        for (int32_t i = 0; i < holder.length; ++i)
            Scripting::SetScriptingArrayObjectElementImpl(holder.array, i, ObjectOf(transfer, ids[size_t(i)]));
    }
}

template <bool IsArray>
void Transfer_AssetReference(const SerializationCommandArguments& args, RuntimeSerializationCommandInfo& info)
{
    RemapPPtrTransfer& transfer = RemapperOf(info);
    int32_t* slots = nullptr;
    int32_t count = 0;
    if constexpr (!IsArray)
    {
        if (info.target.HasData())
        {
            slots = static_cast<int32_t*>(info.target.FieldAddress(args.staticInfo.offset));
            count = 1;
        }
    }
    else if (info.array->length > 0)
    {
        slots = static_cast<int32_t*>(scripting_array_element_ptr(info.array->array, 0, int(sizeof(int32_t))));
        count = info.array->length;
    }
    dynamic_array<PPtr<Object>> ids(kMemTempAlloc);
    for (int32_t i = 0; i < count; ++i)
        ids.push_back(PPtr<Object>(slots[i]));
    VisitReferences(transfer, args.staticInfo, ids);
    if (!transfer.IsStoringManagedReferences())
        return;
    for (int32_t i = 0; i < count; ++i)
        slots[i] = ids[size_t(i)].GetInstanceID();
}

// A null class-type field gets its instance whatever the visitor.
void Transfer_ManagedObjectSingle(const SerializationCommandArguments& args, RuntimeSerializationCommandInfo& info)
{
    RemapPPtrTransfer& transfer = RemapperOf(info);
    const GeneralMonoObject target = GeneralMonoObjectToTransferFor(args.staticInfo, info);
    SerializationCommandProvider nested = TakeNestedCommands(*info.provider, args.staticInfo.nestedCommandCount);
    transfer.ClearDidReadLastPPtrProperty();
    if (args.staticInfo.metaFlags != kMetaNone)
        transfer.PushMetaFlag(args.staticInfo.metaFlags);
    ExecuteSerializationCommands(nested, transfer, target);
    if (args.staticInfo.metaFlags != kMetaNone)
        transfer.PopMetaFlag();
}

void Transfer_ManagedObjectArray(const SerializationCommandArguments& args, RuntimeSerializationCommandInfo& info)
{
    RemapPPtrTransfer& transfer = RemapperOf(info);
    SerializationCommandProvider nested = TakeNestedCommands(*info.provider, args.staticInfo.nestedCommandCount);
    const ArrayInfo& holder = *info.array;
    ScriptingClassPtr elementClass = args.staticInfo.elementClass;
    const bool isValueType = scripting_class_is_valuetype(elementClass);
    const int elementSize = isValueType ? scripting_class_array_element_size(elementClass) : kReferenceSize;
    transfer.ClearDidReadLastPPtrProperty();
    if (args.staticInfo.metaFlags != kMetaNone)
        transfer.PushMetaFlag(args.staticInfo.metaFlags);
    for (int32_t i = 0; i < holder.length; ++i)
    {
        nested.current = nested.begin;
        nested.remaining = nested.count;
        ExecuteSerializationCommands(nested, transfer,
                                     SetupManagedObjectTransferer(holder, elementClass, isValueType, elementSize, i));
    }
    if (args.staticInfo.metaFlags != kMetaNone)
        transfer.PopMetaFlag();
}

// A field without array is visited as an empty one, which a visit that reads references stores.
void TransferField_LinearCollection(const SerializationCommandArguments& args, RuntimeSerializationCommandInfo& info)
{
    RemapPPtrTransfer& transfer = RemapperOf(info);
    const LinearCollectionField collection(info.target, args.staticInfo.field);
    ArrayInfo holder{ScriptingArrayPtr(), -1};
    if (info.target.HasData())
        holder = collection.GetArray();
    if (holder.length == -1)
    {
        ScriptingClassPtr elementClass = collection.GetElementClass();
        const int elementSize = args.staticInfo.byReference || !scripting_class_is_valuetype(elementClass)
                                    ? kReferenceSize
                                    : scripting_class_array_element_size(elementClass);
        holder = {scripting_array_new(elementClass, elementSize, 0), 0};
    }
    RuntimeSerializationCommandInfo element = info;
    element.array = &holder;
    args.staticInfo.elementFunction(args, element);
    if (transfer.IsReadingPPtr())
        collection.SetArray(holder);
}

// A visit that reads references (cloning) stands for a read: OnAfterDeserialize, after the
// references block when there is one. Others stand for a write: OnBeforeSerialize, but not while
// cloning.
void InvokeMethod(const SerializationCommandArguments& args, RuntimeSerializationCommandInfo& info)
{
    RemapPPtrTransfer& transfer = RemapperOf(info);
    if (!info.target.HasData() || (args.afterDeserialization && !transfer.IsReadingPPtr()) ||
        (args.beforeSerialization && transfer.HasFlag(kTransferCloning)))
        return;
    if (ManagedReferencesTransferState* state = transfer.GetManagedReferencesTransferState();
        transfer.IsReadingPPtr() && state != nullptr && state->IsUsed())
    {
        state->RegisterDeferredDeserializationCallback(info.target, args.method);
        return;
    }
    InvokeSerializationCallback(info.target, args.method);
}

template <bool IsArray>
void Transfer_ManagedObjectRef(const SerializationCommandArguments& args, RuntimeSerializationCommandInfo& info)
{
    RemapPPtrTransfer& transfer = RemapperOf(info);
    ManagedReferencesTransferState* state = UseManagedReferencesState(transfer, true);
    transfer.ClearDidReadLastPPtrProperty();
    if (state == nullptr)
        return;
    // Registered as a write registers them: the references block then visits each instance once.
    if constexpr (!IsArray)
    {
        if (info.target.HasData())
            state->RegisterReference(info.target.GetReferenceAt(args.staticInfo.offset));
    }
    else
    {
        for (int32_t i = 0; i < info.array->length; ++i)
            state->RegisterReference(Scripting::GetScriptingArrayObjectElementNoRefImpl(info.array->array, i));
    }
}

TransferFunctionScriptingTraits::CommandGroup PlainGroup(ScriptingClassPtr klass, bool fixedBuffer,
                                                         TransferMetaFlags metaFlags = kMetaNone)
{
    return {klass, &Transfer_PlainData, &Transfer_PlainData, fixedBuffer ? &Transfer_PlainData : nullptr, metaFlags,
            false};
}
} // namespace

void InitializeTransferFunctionScriptingTraitsForRemapPPtrTransfer(TransferFunctionScriptingTraits& traits)
{
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    const CoreScriptingClasses* core = GetCoreScriptingClassesPtr();
    traits.groups.clear();
    traits.groups.push_back(PlainGroup(common.int32, true));
    traits.groups.push_back(PlainGroup(common.boolean, true, kMetaByteIsBoolean));
    traits.groups.push_back(PlainGroup(common.floatSingle, true));
    traits.groups.push_back(PlainGroup(common.string, false));
    if (core != nullptr)
    {
        for (ScriptingClassPtr klass : {core->vector3, core->vector3Int, core->vector2, core->vector2Int,
                                        core->quaternion, core->color, core->bounds, core->boundsInt})
        {
            if (klass != nullptr)
                traits.groups.push_back(PlainGroup(klass, false));
        }
    }
    traits.groups.push_back(PlainGroup(common.byte, true));
    traits.groups.push_back(PlainGroup(common.int16, true));
    traits.groups.push_back(PlainGroup(common.int64, true));
    traits.groups.push_back(PlainGroup(common.charClass, true, kMetaCharacter));
    if (core != nullptr)
    {
        for (ScriptingClassPtr klass : {core->vector4, core->rect, core->rectInt, core->matrix4x4, core->color32,
                                        core->layerMask, core->propertyName, core->sphericalHarmonicsL2, core->hash128})
        {
            if (klass != nullptr)
                traits.groups.push_back(PlainGroup(klass, false));
        }
        AddSimpleNativeClassGroup<AnimationCurveTpl<float>>(traits, core->animationCurve);
        AddSimpleNativeClassGroup<Gradient>(traits, core->gradient);
    }
    for (ScriptingClassPtr klass : {common.sByte, common.uInt16, common.uInt32, common.uInt64, common.floatDouble})
        traits.groups.push_back(PlainGroup(klass, true));

    traits.invoke = &InvokeMethod;
    traits.linearCollection = &TransferField_LinearCollection;
    traits.managedObject = {nullptr, &Transfer_ManagedObjectSingle, &Transfer_ManagedObjectArray, nullptr, kMetaNone,
                            false};
    traits.managedReference = {
        nullptr, &Transfer_ManagedObjectRef<false>, &Transfer_ManagedObjectRef<true>, nullptr, kMetaNone, true};
    traits.engineObject = {core != nullptr ? core->object : nullptr,
                           &Transfer_OxlenEngineObject<false>,
                           &Transfer_OxlenEngineObject<true>,
                           nullptr,
                           kMetaNone,
                           true};
    traits.assetReference = {
        common.int32, &Transfer_AssetReference<false>, &Transfer_AssetReference<true>, nullptr, kMetaNone, true};
}

void TransferReferencesBlock(RemapPPtrTransfer& transfer, ManagedReferencesTransferState& state)
{
    const TransferRequestSignature signature = TransferRequestSignature::ForRemapPPtrTransfer(transfer.GetFlags());
    // The list grows while it is walked: instances held by instances come after them.
    for (size_t i = 0; i < state.GetObjectsToWrite().size(); ++i)
    {
        const ScriptingObjectPtr instance = state.GetObjectsToWrite()[i];
        if (!instance)
            continue;
        ScriptingClassPtr klass = scripting_object_get_class(instance);
        SerializationCache::Data* data = nullptr;
        RunClassCommands(transfer, GeneralMonoObject::ForObject(instance, klass), signature, data);
    }
}

void TransferScriptingObject(RemapPPtrTransfer& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                             MonoScriptCache* cache, bool force)
{
    transfer.SetInvalidData(false);
    ManagedReferencesTransferState state(transfer);
    {
        MonoScriptCacheDataScope scope(cache);
        RunClassCommands(transfer, GeneralMonoObject::ForObject(object, klass),
                         TransferRequestSignature::ForRemapPPtrTransfer(transfer.GetFlags()), scope.data);
    }
    if (state.IsUsed())
    {
        transfer.ClearDidReadLastPPtrProperty();
        transfer.PushMetaFlag(kMetaReferencesBlock);
        TransferReferencesBlock(transfer, state);
        transfer.PopMetaFlag();
        if (!transfer.HasInvalidData() || force)
            state.PerformDeferredDeserializationCallbacks(object);
    }
}
