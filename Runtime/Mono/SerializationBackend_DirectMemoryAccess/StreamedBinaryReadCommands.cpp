// The command functions of the raw-stream reader: each reads one field, or one whole collection, of
// a managed object straight into its memory. No count from the data is trusted: before a managed
// array or string is made its count is checked against the bytes that remain, and a count that
// cannot fit puts the reader out of bounds with the corrupted-data error, so that the object's read
// fails; from then on no command stores anything, and a value cut short by the end of the data
// leaves its field as it was.
#include <charconv>
#include <cstring>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/AnimationCurveTransfer.h"
#include "Runtime/Math/GradientTransfer.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/CommandTargets.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ExecuteSerializationCommands.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/LinearCollectionField.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ManagedReferencesTransferState.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ScriptingValueLayouts.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SimpleNativeClassConverter.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/StreamedBinaryReadSupport.h"
#include "Runtime/Mono/TransferPPtrToMonoObject.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"

namespace
{
constexpr int32_t kObjectHeaderSize = 16;
constexpr int kReferenceSize = 8;
// A file id and a path id.
constexpr size_t kStreamedReferenceSize = 12;
constexpr TransferMetaFlags kMetaCharacter = TransferMetaFlags(0x2000000);
constexpr TransferMetaFlags kMetaNone0 = kMetaNone;

StreamedBinaryRead& ReaderOf(const RuntimeSerializationCommandInfo& info)
{
    return *static_cast<StreamedBinaryRead*>(info.transfer);
}

// Reads T's stored form; false when the data ended before it.
template <typename T>
bool ReadValue(StreamedBinaryRead& transfer, T& value)
{
    CachedReader& reader = transfer.GetCachedReader();
    T read;
    reader.Read(&read, sizeof(T));
    if constexpr (sizeof(T) < 4)
        transfer.Align();
    if (reader.IsOutOfBounds())
        return false;
    value = read;
    return true;
}

template <>
bool ReadValue<PropertyNameValue>(StreamedBinaryRead& transfer, PropertyNameValue& value)
{
    int32_t length = 0;
    if (!ReadCheckedCount(transfer, 1, length))
        return false;
    char text[32];
    const size_t kept = size_t(length) < sizeof(text) ? size_t(length) : sizeof(text);
    if (kept != 0)
        transfer.GetCachedReader().Read(text, kept);
    transfer.GetCachedReader().Skip(size_t(length) - kept);
    transfer.Align();
    transfer.Align();
    if (transfer.GetCachedReader().IsOutOfBounds())
        return false;
    int32_t id = 0;
    const std::from_chars_result parsed = std::from_chars(text, text + kept, id);
    value.id = parsed.ec == std::errc() && parsed.ptr == text + kept && kept != 0 ? id : 0;
    return true;
}

template <>
bool ReadValue<Matrix4x4Value>(StreamedBinaryRead& transfer, Matrix4x4Value& value)
{
    Matrix4x4Value stored;
    transfer.GetCachedReader().Read(&stored, sizeof(stored));
    if (transfer.GetCachedReader().IsOutOfBounds())
        return false;
    for (int row = 0; row < 4; ++row)
    {
        for (int column = 0; column < 4; ++column)
            value.m[column * 4 + row] = stored.m[row * 4 + column];
    }
    return true;
}

// Values whose stored form is not their memory: read one by one.
template <typename T>
constexpr bool kReadElementByElement = std::is_same_v<T, PropertyNameValue> || std::is_same_v<T, Matrix4x4Value>;

template <typename T>
constexpr size_t StoredSize()
{
    return std::is_same_v<T, PropertyNameValue> ? 4 : sizeof(T);
}

template <typename T, bool IsArray>
void Transfer_Blittable(const SerializationCommandArguments& args, RuntimeSerializationCommandInfo& info)
{
    StreamedBinaryRead& transfer = ReaderOf(info);
    if (transfer.GetCachedReader().IsOutOfBounds())
        return;
    if constexpr (!IsArray)
    {
        T value;
        if (ReadValue(transfer, value) && info.target.HasData())
            memcpy(info.target.FieldAddress(args.staticInfo.offset), &value, sizeof(T));
    }
    else
    {
        int32_t count = 0;
        if (!ReadCheckedCount(transfer, StoredSize<T>(), count))
            return;
        if constexpr (kReadElementByElement<T>)
        {
            dynamic_array<T> values(kMemTempAlloc);
            values.resize_uninitialized(size_t(count));
            for (T& value : values)
            {
                if (!ReadValue(transfer, value))
                    return;
            }
            transfer.Align();
            if (transfer.GetCachedReader().IsOutOfBounds() || !info.target.HasData())
                return;
            ResizeHolder(*info.array, args.staticInfo.elementClass, int(sizeof(T)), count);
            if (count != 0)
                memcpy(scripting_array_element_ptr(info.array->array, 0, int(sizeof(T))), values.data(),
                       size_t(count) * sizeof(T));
        }
        else
        {
            // The checked count leaves room for every element: read straight into the managed array.
            CachedReader& reader = transfer.GetCachedReader();
            if (!info.target.HasData())
            {
                reader.Skip(size_t(count) * sizeof(T));
            }
            else
            {
                ResizeHolder(*info.array, args.staticInfo.elementClass, int(sizeof(T)), count);
                if (count != 0)
                    reader.Read(scripting_array_element_ptr(info.array->array, 0, int(sizeof(T))),
                                size_t(count) * sizeof(T));
            }
            transfer.Align();
        }
    }
}

template <typename T>
void Transfer_Blittable_FixedBufferField(const SerializationCommandArguments& args,
                                         RuntimeSerializationCommandInfo& info)
{
    StreamedBinaryRead& transfer = ReaderOf(info);
    int32_t count = 0;
    if (transfer.GetCachedReader().IsOutOfBounds() || !ReadCheckedCount(transfer, sizeof(T), count))
        return;
    const int32_t bufferBytes = scripting_class_instance_size(args.staticInfo.klass) - kObjectHeaderSize;
    const size_t capacity = bufferBytes > 0 ? size_t(bufferBytes) / sizeof(T) : 0;
    const size_t kept = size_t(count) < capacity ? size_t(count) : capacity;
    dynamic_array<T> values(kMemTempAlloc);
    values.resize_uninitialized(kept);
    if (kept != 0)
        transfer.GetCachedReader().Read(values.data(), kept * sizeof(T));
    transfer.GetCachedReader().Skip((size_t(count) - kept) * sizeof(T));
    transfer.Align();
    if (transfer.GetCachedReader().IsOutOfBounds() || !info.target.HasData())
        return;
    if (kept != 0)
        memcpy(info.target.FieldAddress(args.staticInfo.offset), values.data(), kept * sizeof(T));
    transfer.Align();
}

template <bool IsArray>
void Transfer_String(const SerializationCommandArguments& args, RuntimeSerializationCommandInfo& info)
{
    StreamedBinaryRead& transfer = ReaderOf(info);
    if (transfer.GetCachedReader().IsOutOfBounds())
        return;
    if constexpr (!IsArray)
    {
        ScriptingStringPtr value;
        if (ReadManagedString(transfer, value) && info.target.HasData())
            info.target.SetValueOnField(args.staticInfo.offset, value.ToScriptingObject());
    }
    else
    {
        int32_t count = 0;
        if (!ReadCheckedCount(transfer, 4, count))
            return;
        ArrayInfo& holder = *info.array;
        const bool store = info.target.HasData();
        if (store)
            ResizeHolder(holder, args.staticInfo.elementClass, kReferenceSize, count);
        for (int32_t i = 0; i < count; ++i)
        {
            ScriptingStringPtr value;
            if (!ReadManagedString(transfer, value))
                return;
            if (store)
                Scripting::SetScriptingArrayStringElementImpl(holder.array, i, value);
        }
        transfer.Align();
    }
}

// The fewest bytes one stored value takes: a curve's key count and three codes; a gradient's 164.
template <typename V>
constexpr size_t kSmallestStoredSize = std::is_same_v<V, Gradient> ? 164 : 16;

// The value through its own transfer, given to the wrapper in the field or element (a new one for
// a null field or element); nothing is stored when the data ended within it.
template <typename V, bool IsArray>
void Transfer_SimpleNativeClass(const SerializationCommandArguments& args, RuntimeSerializationCommandInfo& info)
{
    typedef Converter_SimpleNativeClass<V> Converter;
    StreamedBinaryRead& transfer = ReaderOf(info);
    CachedReader& reader = transfer.GetCachedReader();
    if (reader.IsOutOfBounds())
        return;
    if constexpr (!IsArray)
    {
        V value;
        transfer.Transfer(value, args.staticInfo.name);
        if (!reader.IsOutOfBounds() && info.target.HasData())
            Converter::ToField(info.target, args.staticInfo, value, transfer);
    }
    else
    {
        int32_t count = 0;
        if (!ReadCheckedCount(transfer, kSmallestStoredSize<V>, count))
            return;
        dynamic_array<V> values(kMemTempAlloc);
        values.resize_initialized(size_t(count));
        for (V& value : values)
        {
            transfer.Transfer(value, "data");
            if (reader.IsOutOfBounds())
                return;
        }
        transfer.Align();
        if (reader.IsOutOfBounds() || !info.target.HasData())
            return;
        ResizeHolder(*info.array, args.staticInfo.elementClass, kReferenceSize, count);
        for (int32_t i = 0; i < count; ++i)
            Converter::ToElement(*info.array, i, values[size_t(i)], args.staticInfo.elementClass, transfer);
    }
}

template <typename V>
void AddSimpleNativeClassGroup(TransferFunctionScriptingTraits& traits, ScriptingClassPtr klass)
{
    if (klass != nullptr)
        traits.groups.push_back({klass, &Transfer_SimpleNativeClass<V, false>, &Transfer_SimpleNativeClass<V, true>,
                                 nullptr, kMetaNone, false});
}

// An object reference as an instance id.
int32_t ReadReference(StreamedBinaryRead& transfer)
{
    PPtr<Object> reference;
    transfer.TransferPPtr(reference);
    return reference.GetInstanceID();
}

// A counted array of object references, then alignment; false when the data ended.
bool ReadReferenceArray(StreamedBinaryRead& transfer, dynamic_array<int32_t>& ids)
{
    int32_t count = 0;
    if (!ReadCheckedCount(transfer, kStreamedReferenceSize, count))
        return false;
    ids.resize_uninitialized(size_t(count));
    for (int32_t& id : ids)
        id = ReadReference(transfer);
    transfer.Align();
    return !transfer.GetCachedReader().IsOutOfBounds();
}

template <bool IsArray>
void Transfer_OxlenEngineObject(const SerializationCommandArguments& args, RuntimeSerializationCommandInfo& info)
{
    StreamedBinaryRead& transfer = ReaderOf(info);
    CachedReader& reader = transfer.GetCachedReader();
    if (reader.IsOutOfBounds())
        return;
    if constexpr (!IsArray)
    {
        const int32_t id = ReadReference(transfer);
        if (reader.IsOutOfBounds() || !info.target.HasData())
            return;
        info.target.SetValueOnField(args.staticInfo.offset,
                                    TransferPPtrToMonoObject(id, transfer.GetFlags(), transfer.GetResolver()));
    }
    else
    {
        dynamic_array<int32_t> ids(kMemTempAlloc);
        if (!ReadReferenceArray(transfer, ids) || !info.target.HasData())
            return;
        const int32_t count = int32_t(ids.size());
        ResizeHolder(*info.array, args.staticInfo.elementClass, kReferenceSize, count);
        for (int32_t i = 0; i < count; ++i)
            Scripting::SetScriptingArrayObjectElementImpl(
                info.array->array, i,
                TransferPPtrToMonoObject(ids[size_t(i)], transfer.GetFlags(), transfer.GetResolver()));
    }
}

template <bool IsArray>
void Transfer_AssetReference(const SerializationCommandArguments& args, RuntimeSerializationCommandInfo& info)
{
    StreamedBinaryRead& transfer = ReaderOf(info);
    CachedReader& reader = transfer.GetCachedReader();
    if (reader.IsOutOfBounds())
        return;
    if constexpr (!IsArray)
    {
        const int32_t id = ReadReference(transfer);
        if (!reader.IsOutOfBounds() && info.target.HasData())
            memcpy(info.target.FieldAddress(args.staticInfo.offset), &id, sizeof(id));
    }
    else
    {
        dynamic_array<int32_t> ids(kMemTempAlloc);
        if (!ReadReferenceArray(transfer, ids) || !info.target.HasData())
            return;
        const int32_t count = int32_t(ids.size());
        ResizeHolder(*info.array, args.staticInfo.elementClass, int(sizeof(int32_t)), count);
        if (count != 0)
            memcpy(scripting_array_element_ptr(info.array->array, 0, int(sizeof(int32_t))), ids.data(),
                   size_t(count) * sizeof(int32_t));
    }
}

void Transfer_ManagedObjectSingle(const SerializationCommandArguments& args, RuntimeSerializationCommandInfo& info)
{
    const GeneralMonoObject target = GeneralMonoObjectToTransferFor(args.staticInfo, info);
    SerializationCommandProvider nested = TakeNestedCommands(*info.provider, args.staticInfo.nestedCommandCount);
    if (ReaderOf(info).GetCachedReader().IsOutOfBounds())
        return;
    ExecuteSerializationCommands(nested, *info.transfer, target);
}

void Transfer_ManagedObjectArray(const SerializationCommandArguments& args, RuntimeSerializationCommandInfo& info)
{
    StreamedBinaryRead& transfer = ReaderOf(info);
    SerializationCommandProvider nested = TakeNestedCommands(*info.provider, args.staticInfo.nestedCommandCount);
    ArrayInfo& holder = *info.array;
    ScriptingClassPtr elementClass = args.staticInfo.elementClass;
    PrepareReadStateForElements(transfer, holder, elementClass);
    int32_t count = 0;
    if (transfer.GetCachedReader().IsOutOfBounds() || !ReadCheckedCount(transfer, nested.count != 0 ? 1 : 0, count))
        return;
    const bool isValueType = scripting_class_is_valuetype(elementClass);
    const int elementSize = isValueType ? scripting_class_array_element_size(elementClass) : kReferenceSize;
    const bool store = info.target.HasData();
    if (store)
        ResizeHolder(holder, elementClass, elementSize, count);
    for (int32_t i = 0; i < count && !transfer.GetCachedReader().IsOutOfBounds(); ++i)
    {
        nested.current = nested.begin;
        nested.remaining = nested.count;
        const GeneralMonoObject element =
            store ? SetupManagedObjectTransferer(holder, elementClass, isValueType, elementSize, i)
                  : GeneralMonoObject(true, nullptr, elementClass, -1);
        ExecuteSerializationCommands(nested, *info.transfer, element);
    }
}

void TransferField_LinearCollection(const SerializationCommandArguments& args, RuntimeSerializationCommandInfo& info)
{
    const LinearCollectionField collection(info.target, args.staticInfo.field);
    ArrayInfo holder{ScriptingArrayPtr(), -1};
    if (info.target.HasData())
        holder = collection.GetArray();
    RuntimeSerializationCommandInfo element = info;
    element.array = &holder;
    args.staticInfo.elementFunction(args, element);
    // A collection cut short by the end of the data is not stored: the read fails.
    if (holder.length != -1 && info.target.HasData() && !ReaderOf(info).GetCachedReader().IsOutOfBounds())
        collection.SetArray(holder);
}

template <bool IsArray>
void Transfer_ManagedObjectRef(const SerializationCommandArguments& args, RuntimeSerializationCommandInfo& info)
{
    StreamedBinaryRead& transfer = ReaderOf(info);
    ManagedReferencesTransferState* state = UsedReadState(transfer);
    CachedReader& reader = transfer.GetCachedReader();
    if (reader.IsOutOfBounds())
        return;
    if constexpr (!IsArray)
    {
        int64_t id = -1;
        if (ReadValue(transfer, id) && id != -1 && state != nullptr && info.target.HasData())
            state->RegisterFixupRequest(id, info.target, args.staticInfo.offset, args.staticInfo.klass);
    }
    else
    {
        int32_t count = 0;
        if (!ReadCheckedCount(transfer, sizeof(int64_t), count))
            return;
        ArrayInfo& holder = *info.array;
        const bool store = info.target.HasData() && state != nullptr;
        const int32_t current = holder.length < 0 ? 0 : holder.length;
        if (store && count != current)
        {
            holder.array = scripting_array_new(args.staticInfo.elementClass, kReferenceSize, uintptr_t(count));
            holder.length = count;
        }
        for (int32_t i = 0; i < count; ++i)
        {
            int64_t id = -1;
            if (!ReadValue(transfer, id))
                return;
            if (store && holder.array)
                state->RegisterFixupRequest(id, holder.array, uint64_t(i), args.staticInfo.elementClass);
        }
    }
}

template <typename T>
TransferFunctionScriptingTraits::CommandGroup BlittableGroup(ScriptingClassPtr klass, bool fixedBuffer,
                                                             TransferMetaFlags metaFlags = kMetaNone0)
{
    return {klass,
            &Transfer_Blittable<T, false>,
            &Transfer_Blittable<T, true>,
            fixedBuffer ? &Transfer_Blittable_FixedBufferField<T> : nullptr,
            metaFlags,
            false};
}

// Structs are read in place only when the managed layout is the stored one: a stand-in struct
// without its fields would otherwise be written past its end.
template <size_t N>
void AddStructGroup(TransferFunctionScriptingTraits& traits, ScriptingClassPtr klass)
{
    if (klass != nullptr && scripting_class_instance_size(klass) - kObjectHeaderSize == int32_t(N))
        traits.groups.push_back(BlittableGroup<BlittableBytes<N>>(klass, false));
}
} // namespace

void InitializeTransferFunctionScriptingTraitsForStreamedBinaryRead(TransferFunctionScriptingTraits& traits)
{
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    const CoreScriptingClasses* core = GetCoreScriptingClassesPtr();
    traits.groups.clear();
    traits.groups.push_back(BlittableGroup<int32_t>(common.int32, true));
    traits.groups.push_back(BlittableGroup<uint8_t>(common.boolean, true, kMetaByteIsBoolean));
    traits.groups.push_back(BlittableGroup<float>(common.floatSingle, true));
    traits.groups.push_back(
        {common.string, &Transfer_String<false>, &Transfer_String<true>, nullptr, kMetaNone, false});
    if (core != nullptr)
    {
        AddStructGroup<12>(traits, core->vector3);
        AddStructGroup<12>(traits, core->vector3Int);
        AddStructGroup<8>(traits, core->vector2);
        AddStructGroup<8>(traits, core->vector2Int);
        AddStructGroup<16>(traits, core->quaternion);
        AddStructGroup<16>(traits, core->color);
        AddStructGroup<24>(traits, core->bounds);
        AddStructGroup<24>(traits, core->boundsInt);
    }
    traits.groups.push_back(BlittableGroup<uint8_t>(common.byte, true));
    traits.groups.push_back(BlittableGroup<int16_t>(common.int16, true));
    traits.groups.push_back(BlittableGroup<int64_t>(common.int64, true));
    traits.groups.push_back(BlittableGroup<uint16_t>(common.charClass, true, kMetaCharacter));
    if (core != nullptr)
    {
        AddStructGroup<16>(traits, core->vector4);
        AddStructGroup<16>(traits, core->rect);
        AddStructGroup<16>(traits, core->rectInt);
        if (core->matrix4x4 != nullptr &&
            scripting_class_instance_size(core->matrix4x4) - kObjectHeaderSize == int32_t(sizeof(Matrix4x4Value)))
            traits.groups.push_back(BlittableGroup<Matrix4x4Value>(core->matrix4x4, false));
        AddStructGroup<4>(traits, core->color32);
        AddStructGroup<4>(traits, core->layerMask);
        if (core->propertyName != nullptr &&
            scripting_class_instance_size(core->propertyName) - kObjectHeaderSize == int32_t(sizeof(PropertyNameValue)))
            traits.groups.push_back(BlittableGroup<PropertyNameValue>(core->propertyName, false));
        AddStructGroup<108>(traits, core->sphericalHarmonicsL2);
        AddStructGroup<16>(traits, core->hash128);
        AddSimpleNativeClassGroup<AnimationCurveTpl<float>>(traits, core->animationCurve);
        AddSimpleNativeClassGroup<Gradient>(traits, core->gradient);
    }
    traits.groups.push_back(BlittableGroup<int8_t>(common.sByte, true));
    traits.groups.push_back(BlittableGroup<uint16_t>(common.uInt16, true));
    traits.groups.push_back(BlittableGroup<uint32_t>(common.uInt32, true));
    traits.groups.push_back(BlittableGroup<uint64_t>(common.uInt64, true));
    traits.groups.push_back(BlittableGroup<double>(common.floatDouble, true));

    traits.invoke = &InvokeAfterDeserialization;
    traits.linearCollection = &TransferField_LinearCollection;
    traits.managedObject = {nullptr, &Transfer_ManagedObjectSingle, &Transfer_ManagedObjectArray, nullptr, kMetaNone,
                            false};
    traits.managedReference = {
        nullptr, &Transfer_ManagedObjectRef<false>, &Transfer_ManagedObjectRef<true>, nullptr, kMetaNone, false};
    traits.engineObject = {core != nullptr ? core->object : nullptr,
                           &Transfer_OxlenEngineObject<false>,
                           &Transfer_OxlenEngineObject<true>,
                           nullptr,
                           kMetaNone,
                           true};
    traits.assetReference = {
        common.int32, &Transfer_AssetReference<false>, &Transfer_AssetReference<true>, nullptr, kMetaNone, true};
}
