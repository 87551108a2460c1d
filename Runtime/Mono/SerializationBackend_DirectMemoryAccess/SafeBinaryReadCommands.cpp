// The command functions of the tolerant reader: each finds its field by name among the stored
// children of the node being read, reads it when present (through the conversion table when its
// stored type differs) and otherwise leaves it as the running object has it. Values are read into
// a native temporary first where the managed field is not plain memory, and written into managed
// memory only when the field was present. Counts come from the reader, which checks each against
// the bytes left in the object: a hostile tree or count puts the reader out of bounds (the object's
// read fails with the corrupted-data error) and sizes nothing by it.
#include <cstring>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Geometry/GeometryTransfer.h"
#include "Runtime/Math/AnimationCurveTransfer.h"
#include "Runtime/Math/GradientTransfer.h"
#include "Runtime/Math/MathTransfer.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/CommandTargets.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ExecuteSerializationCommands.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/LinearCollectionField.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ManagedReferencesTransferState.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ScriptingValueKinds.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ScriptingValueTransfers.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SimpleNativeClassConverter.h"
#include "Runtime/Mono/TransferPPtrToMonoObject.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Serialize/Hash128Transfer.h"
#include "Runtime/Serialize/PPtrTransfer.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/SerializeReferenceLabels.h"

namespace
{
constexpr int32_t kObjectHeaderSize = 16;
constexpr int kReferenceSize = 8;
constexpr const char kUnknownElementClassName[] = "Generic Mono";

SafeBinaryRead& TolerantReaderOf(const RuntimeSerializationCommandInfo& info)
{
    return *static_cast<SafeBinaryRead*>(info.transfer);
}

// A value is read straight into the field: members missing from the data keep their values. A
// target without data reads into a scratch value.
template <typename T>
void Transfer_Blittable_SingleValueField(SafeBinaryRead& transfer, const GeneralMonoObject& target,
                                         const StaticTransferFieldInfo& field)
{
    T scratch{};
    T& value = target.HasData() ? *static_cast<T*>(target.FieldAddress(field.offset)) : scratch;
    transfer.Transfer(value, field.name);
}

// The stored array into a native buffer; the managed array is replaced only when its length
// differs from the stored count, and untouched when the field is absent.
template <typename T>
void Transfer_Blittable_ArrayField(SafeBinaryRead& transfer, ArrayInfo& holder, const StaticTransferFieldInfo& field,
                                   bool store)
{
    dynamic_array<T> values(kMemTempAlloc);
    transfer.Transfer(values, field.name);
    if (!transfer.DidReadLastProperty() || !store)
        return;
    const int32_t count = int32_t(values.size());
    ResizeHolder(holder, field.elementClass, int(sizeof(T)), count);
    if (count != 0)
        memcpy(scripting_array_element_ptr(holder.array, 0, int(sizeof(T))), values.data(), values.size() * sizeof(T));
}

template <typename T, bool IsArray>
void Transfer_Blittable(const SerializationCommandArguments& args, RuntimeSerializationCommandInfo& info)
{
    if constexpr (IsArray)
        Transfer_Blittable_ArrayField<T>(TolerantReaderOf(info), *info.array, args.staticInfo, info.target.HasData());
    else
        Transfer_Blittable_SingleValueField<T>(TolerantReaderOf(info), info.target, args.staticInfo);
}

// The first min(stored count, capacity) elements; the others keep their values.
template <typename T>
void Transfer_Blittable_FixedBufferField(const SerializationCommandArguments& args,
                                         RuntimeSerializationCommandInfo& info)
{
    SafeBinaryRead& transfer = TolerantReaderOf(info);
    dynamic_array<T> values(kMemTempAlloc);
    transfer.Transfer(values, args.staticInfo.name);
    if (!transfer.DidReadLastProperty() || !info.target.HasData())
        return;
    const int32_t bufferBytes = scripting_class_instance_size(args.staticInfo.klass) - kObjectHeaderSize;
    const size_t capacity = bufferBytes > 0 ? size_t(bufferBytes) / sizeof(T) : 0;
    const size_t kept = values.size() < capacity ? values.size() : capacity;
    if (kept != 0)
        memcpy(info.target.FieldAddress(args.staticInfo.offset), values.data(), kept * sizeof(T));
}

ScriptingStringPtr NewManagedString(const core::string& text)
{
    return scripting_string_new(text.c_str(), unsigned(text.size()));
}

// A field stored under another type than "string" is present but unreadable: it becomes empty.
template <bool IsArray>
void Transfer_String(const SerializationCommandArguments& args, RuntimeSerializationCommandInfo& info)
{
    SafeBinaryRead& transfer = TolerantReaderOf(info);
    if constexpr (!IsArray)
    {
        core::string value(kMemTempAlloc);
        transfer.Transfer(value, args.staticInfo.name);
        if (transfer.DidReadLastProperty() && info.target.HasData())
            info.target.SetValueOnField(args.staticInfo.offset, NewManagedString(value).ToScriptingObject());
    }
    else
    {
        dynamic_array<core::string> values(kMemTempAlloc);
        transfer.Transfer(values, args.staticInfo.name);
        if (!transfer.DidReadLastProperty() || !info.target.HasData())
            return;
        ArrayInfo& holder = *info.array;
        ResizeHolder(holder, args.staticInfo.elementClass, kReferenceSize, int32_t(values.size()));
        for (size_t i = 0; i < values.size(); ++i)
            Scripting::SetScriptingArrayStringElementImpl(holder.array, int(i), NewManagedString(values[i]));
    }
}

// A present field holds what the data has on top of the native defaults, given to the wrapper in
// the field (a new one for a null field or element); an absent one keeps its wrapper, and so does
// one whose data is corrupt.
template <typename V, bool IsArray>
void Transfer_SimpleNativeClass(const SerializationCommandArguments& args, RuntimeSerializationCommandInfo& info)
{
    typedef Converter_SimpleNativeClass<V> Converter;
    SafeBinaryRead& transfer = TolerantReaderOf(info);
    const auto store = [&]
    { return transfer.DidReadLastProperty() && !transfer.GetCachedReader().IsOutOfBounds() && info.target.HasData(); };
    if constexpr (!IsArray)
    {
        V value;
        transfer.Transfer(value, args.staticInfo.name);
        if (store())
            Converter::ToField(info.target, args.staticInfo, value, transfer);
    }
    else
    {
        dynamic_array<V> values(kMemTempAlloc);
        transfer.Transfer(values, args.staticInfo.name);
        if (!store())
            return;
        ArrayInfo& holder = *info.array;
        ResizeHolder(holder, args.staticInfo.elementClass, kReferenceSize, int32_t(values.size()));
        for (size_t i = 0; i < values.size(); ++i)
            Converter::ToElement(holder, int32_t(i), values[i], args.staticInfo.elementClass, transfer);
    }
}

template <typename V>
TransferFunctionScriptingTraits::CommandGroup SimpleNativeClassGroup()
{
    return {nullptr, &Transfer_SimpleNativeClass<V, false>, &Transfer_SimpleNativeClass<V, true>, nullptr, kMetaNone,
            false};
}

// The stored ids of a reference field or of each element of an array of them; false when absent.
template <bool IsArray>
bool ReadReferenceIds(SafeBinaryRead& transfer, const char* name, dynamic_array<PPtr<Object>>& ids)
{
    if constexpr (IsArray)
    {
        transfer.Transfer(ids, name);
    }
    else
    {
        ids.resize_initialized(1);
        transfer.Transfer(ids[0], name);
    }
    return transfer.DidReadLastProperty();
}

template <bool IsArray>
void Transfer_OxlenEngineObject(const SerializationCommandArguments& args, RuntimeSerializationCommandInfo& info)
{
    SafeBinaryRead& transfer = TolerantReaderOf(info);
    dynamic_array<PPtr<Object>> ids(kMemTempAlloc);
    if (!ReadReferenceIds<IsArray>(transfer, args.staticInfo.name, ids) || !info.target.HasData())
        return;
    if constexpr (!IsArray)
    {
        info.target.SetValueOnField(
            args.staticInfo.offset,
            TransferPPtrToMonoObject(ids[0].GetInstanceID(), transfer.GetFlags(), transfer.GetResolver()));
    }
    else
    {
        ArrayInfo& holder = *info.array;
        ResizeHolder(holder, args.staticInfo.elementClass, kReferenceSize, int32_t(ids.size()));
        for (size_t i = 0; i < ids.size(); ++i)
            Scripting::SetScriptingArrayObjectElementImpl(
                holder.array, int(i),
                TransferPPtrToMonoObject(ids[i].GetInstanceID(), transfer.GetFlags(), transfer.GetResolver()));
    }
}

template <bool IsArray>
void Transfer_AssetReference(const SerializationCommandArguments& args, RuntimeSerializationCommandInfo& info)
{
    SafeBinaryRead& transfer = TolerantReaderOf(info);
    dynamic_array<PPtr<Object>> ids(kMemTempAlloc);
    if (!ReadReferenceIds<IsArray>(transfer, args.staticInfo.name, ids) || !info.target.HasData())
        return;
    dynamic_array<int32_t> values(kMemTempAlloc);
    for (const PPtr<Object>& id : ids)
        values.push_back(id.GetInstanceID());
    if constexpr (!IsArray)
    {
        memcpy(info.target.FieldAddress(args.staticInfo.offset), values.data(), sizeof(int32_t));
    }
    else
    {
        ArrayInfo& holder = *info.array;
        ResizeHolder(holder, args.staticInfo.elementClass, int(sizeof(int32_t)), int32_t(values.size()));
        if (!values.empty())
            memcpy(scripting_array_element_ptr(holder.array, 0, int(sizeof(int32_t))), values.data(),
                   values.size() * sizeof(int32_t));
    }
}

void Transfer_ManagedObjectSingle(const SerializationCommandArguments& args, RuntimeSerializationCommandInfo& info)
{
    SafeBinaryRead& transfer = TolerantReaderOf(info);
    // A null field gets its instance whether or not the data has the field.
    const GeneralMonoObject target = GeneralMonoObjectToTransferFor(args.staticInfo, info);
    SerializationCommandProvider nested = TakeNestedCommands(*info.provider, args.staticInfo.nestedCommandCount);
    const int result = transfer.BeginTransfer(args.staticInfo.name, args.staticInfo.typeName, nullptr, true);
    if (result == 0)
        return;
    if (result > 0)
        ExecuteSerializationCommands(nested, transfer, target);
    transfer.EndTransfer();
}

// Elements are looked up one by one: the reader positions fixed-size ones by index.
void ReadManagedObjectElements(SafeBinaryRead& transfer, const SerializationCommandArguments& args,
                               SerializationCommandProvider& nested, ArrayInfo& holder, bool store, int32_t count)
{
    ScriptingClassPtr elementClass = args.staticInfo.elementClass;
    const char* elementName =
        args.staticInfo.elementClassName != nullptr ? args.staticInfo.elementClassName : kUnknownElementClassName;
    const bool isValueType = scripting_class_is_valuetype(elementClass);
    const int elementSize = isValueType ? scripting_class_array_element_size(elementClass) : kReferenceSize;
    if (store)
        ResizeHolder(holder, elementClass, elementSize, count);
    for (int32_t i = 0; i < count && !transfer.GetCachedReader().IsOutOfBounds(); ++i)
    {
        const int result = transfer.BeginTransfer("data", elementName, nullptr, true);
        if (result == 0)
            continue;
        if (result > 0)
        {
            nested.current = nested.begin;
            nested.remaining = nested.count;
            const GeneralMonoObject element =
                store ? SetupManagedObjectTransferer(holder, elementClass, isValueType, elementSize, i)
                      : GeneralMonoObject(true, nullptr, elementClass, -1);
            ExecuteSerializationCommands(nested, transfer, element);
        }
        transfer.EndTransfer();
    }
}

void Transfer_ManagedObjectArray(const SerializationCommandArguments& args, RuntimeSerializationCommandInfo& info)
{
    SafeBinaryRead& transfer = TolerantReaderOf(info);
    SerializationCommandProvider nested = TakeNestedCommands(*info.provider, args.staticInfo.nestedCommandCount);
    ArrayInfo& holder = *info.array;
    PrepareReadStateForElements(transfer, holder, args.staticInfo.elementClass);
    const int result = transfer.BeginTransfer(args.staticInfo.name, args.staticInfo.typeName, nullptr, true);
    if (result == 0)
        return;
    int32_t count = holder.length < 0 ? 0 : holder.length;
    if (result > 0 && transfer.BeginArrayTransfer("Array", "Array", count))
    {
        if (!transfer.GetCachedReader().IsOutOfBounds())
            ReadManagedObjectElements(transfer, args, nested, holder, info.target.HasData(), count);
        transfer.EndArrayTransfer();
    }
    transfer.EndTransfer();
}

// A null list gets an empty one, stored into the field whether or not the data has it; a null
// array stays null unless the data has the field.
void TransferField_LinearCollection(const SerializationCommandArguments& args, RuntimeSerializationCommandInfo& info)
{
    const LinearCollectionField collection(info.target, args.staticInfo.field);
    ArrayInfo holder{ScriptingArrayPtr(), -1};
    const bool hasData = info.target.HasData();
    if (hasData)
        holder = collection.GetArray();
    if (hasData && collection.IsList() && holder.length == -1)
    {
        ScriptingClassPtr elementClass = collection.GetElementClass();
        const int elementSize = scripting_class_is_valuetype(elementClass)
                                    ? scripting_class_array_element_size(elementClass)
                                    : kReferenceSize;
        holder = {scripting_array_new(elementClass, elementSize, 0), 0};
    }
    RuntimeSerializationCommandInfo element = info;
    element.array = &holder;
    args.staticInfo.elementFunction(args, element);
    if (hasData && holder.length != -1)
        collection.SetArray(holder);
}

// "rid", or the older "id"; -1 when neither is stored. Called with the reference's node entered.
int64_t ReadReferenceId(SafeBinaryRead& transfer)
{
    int64_t id = -1;
    transfer.Transfer(id, "rid");
    if (transfer.DidReadLastProperty())
        return id;
    int32_t older = -1;
    transfer.Transfer(older, "id");
    return transfer.DidReadLastProperty() ? int64_t(older) : -1;
}

// The reference node `name` of `typeName`; false when it is not stored.
bool ReadReferenceNode(SafeBinaryRead& transfer, const char* name, const char* typeName, int64_t& id)
{
    SafeBinaryRead::ConversionFunction* converter = nullptr;
    const int result = transfer.BeginTransfer(name, typeName, &converter, false);
    if (result == 0)
        return false;
    if (result > 0)
        id = ReadReferenceId(transfer);
    else if (converter != nullptr)
        converter(&id, transfer);
    transfer.EndTransfer();
    return true;
}

template <bool IsArray>
void Transfer_ManagedObjectRef(const SerializationCommandArguments& args, RuntimeSerializationCommandInfo& info)
{
    SafeBinaryRead& transfer = TolerantReaderOf(info);
    ManagedReferencesTransferState* state = UsedReadState(transfer);
    const bool store = state != nullptr && info.target.HasData();
    if constexpr (!IsArray)
    {
        int64_t id = -1;
        if (ReadReferenceNode(transfer, args.staticInfo.name, SerializeReferenceLabels::kManagedReferenceLabel, id) &&
            id != -1 && store)
            state->RegisterFixupRequest(id, info.target, args.staticInfo.offset, args.staticInfo.klass);
    }
    else
    {
        const int result = transfer.BeginTransfer(args.staticInfo.name, args.staticInfo.typeName, nullptr, true);
        if (result == 0)
            return;
        ArrayInfo& holder = *info.array;
        int32_t count = holder.length < 0 ? 0 : holder.length;
        if (result > 0 && transfer.BeginArrayTransfer("Array", "Array", count))
        {
            if (store && !transfer.GetCachedReader().IsOutOfBounds())
                ResizeHolder(holder, args.staticInfo.elementClass, kReferenceSize, count);
            for (int32_t i = 0; i < count && !transfer.GetCachedReader().IsOutOfBounds(); ++i)
            {
                int64_t id = -1;
                if (ReadReferenceNode(transfer, "data", SerializeReferenceLabels::kManagedRefArrayItemTypeLabel, id) &&
                    store)
                    state->RegisterFixupRequest(id, holder.array, uint64_t(i), args.staticInfo.elementClass);
            }
            transfer.EndArrayTransfer();
        }
        transfer.EndTransfer();
    }
}

template <typename T>
TransferFunctionScriptingTraits::CommandGroup ValueGroup(bool fixedBuffer)
{
    return {nullptr, &Transfer_Blittable<T, false>, &Transfer_Blittable<T, true>,
            fixedBuffer ? &Transfer_Blittable_FixedBufferField<T> : nullptr, kMetaNone, false};
}

// Each value is read through its native type's transfer, straight over its managed memory: the
// native type has the managed layout (the kinds' table checks the managed size).
TransferFunctionScriptingTraits::CommandGroup TolerantGroupFor(ScriptingValueKind kind)
{
    static_assert(sizeof(AABB) == 24 && sizeof(BoundsInt) == 24 && sizeof(Matrix4x4f) == 64 &&
                      sizeof(SphericalHarmonicsL2) == 108 && sizeof(Hash128) == 16,
                  "native types of the managed layouts");
    switch (kind)
    {
        case kValueInt32:
            return ValueGroup<int32_t>(true);
        // A Boolean is asked for as "UInt8": a stored "bool" or wider integer reaches it converted.
        case kValueBoolean:
        case kValueByte:
            return ValueGroup<uint8_t>(true);
        case kValueSingle:
            return ValueGroup<float>(true);
        case kValueString:
            return {nullptr, &Transfer_String<false>, &Transfer_String<true>, nullptr, kMetaNone, false};
        case kValueVector3:
            return ValueGroup<Vector3f>(false);
        case kValueVector3Int:
            return ValueGroup<math::int3_storage>(false);
        case kValueVector2:
            return ValueGroup<Vector2f>(false);
        case kValueVector2Int:
            return ValueGroup<Vector2IntValue>(false);
        case kValueQuaternion:
            return ValueGroup<Quaternionf>(false);
        case kValueColor:
            return ValueGroup<ColorRGBAf>(false);
        case kValueBounds:
            return ValueGroup<AABB>(false);
        case kValueBoundsInt:
            return ValueGroup<BoundsInt>(false);
        case kValueInt16:
            return ValueGroup<int16_t>(true);
        case kValueInt64:
            return ValueGroup<int64_t>(true);
        case kValueChar:
        case kValueUInt16:
            return ValueGroup<uint16_t>(true);
        case kValueVector4:
            return ValueGroup<Vector4f>(false);
        case kValueRect:
            return ValueGroup<Rectf>(false);
        case kValueRectInt:
            return ValueGroup<RectIntValue>(false);
        case kValueMatrix4x4:
            return ValueGroup<Matrix4x4f>(false);
        case kValueColor32:
            return ValueGroup<ColorRGBA32>(false);
        case kValueLayerMask:
            return ValueGroup<LayerMaskValue>(false);
        case kValuePropertyName:
            return ValueGroup<PropertyNameText>(false);
        case kValueSphericalHarmonicsL2:
            return ValueGroup<SphericalHarmonicsL2>(false);
        case kValueHash128:
            return ValueGroup<Hash128>(false);
        case kValueAnimationCurve:
            return SimpleNativeClassGroup<AnimationCurveTpl<float>>();
        case kValueGradient:
            return SimpleNativeClassGroup<Gradient>();
        case kValueSByte:
            return ValueGroup<int8_t>(true);
        case kValueUInt32:
            return ValueGroup<uint32_t>(true);
        case kValueUInt64:
            return ValueGroup<uint64_t>(true);
        case kValueDouble:
            return ValueGroup<double>(true);
    }
    return {};
}
} // namespace

void InitializeTransferFunctionScriptingTraitsForSafeBinaryRead(TransferFunctionScriptingTraits& traits)
{
    const VisitorCommandFunctions functions{&InvokeAfterDeserialization,
                                            &TransferField_LinearCollection,
                                            {&Transfer_ManagedObjectSingle, &Transfer_ManagedObjectArray},
                                            {&Transfer_ManagedObjectRef<false>, &Transfer_ManagedObjectRef<true>},
                                            {&Transfer_OxlenEngineObject<false>, &Transfer_OxlenEngineObject<true>},
                                            {&Transfer_AssetReference<false>, &Transfer_AssetReference<true>}};
    FillScriptingTraits(traits, &TolerantGroupFor, functions);
}
