// The command functions of the tolerant reader: each finds its field by name among the stored
// children of the node being read, reads it when present (through the conversion table when its
// stored type differs) and otherwise leaves it as the running object has it. Values are read into
// a native temporary first where the managed field is not plain memory, and written into managed
// memory only when the field was present. Counts come from the reader, which checks each against
// the bytes left in the object: a hostile tree or count puts the reader out of bounds (the object's
// read fails with the corrupted-data error) and sizes nothing by it.
#include <cstring>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/MathTransfer.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/CommandTargets.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ExecuteSerializationCommands.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/LinearCollectionField.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ManagedReferencesTransferState.h"
#include "Runtime/Mono/TransferPPtrToMonoObject.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Serialize/PPtrTransfer.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/SerializeReferenceLabels.h"

namespace
{
constexpr int32_t kObjectHeaderSize = 16;
constexpr int kReferenceSize = 8;
constexpr TransferMetaFlags kMetaCharacter = TransferMetaFlags(0x2000000);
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
TransferFunctionScriptingTraits::CommandGroup ValueGroup(ScriptingClassPtr klass, bool fixedBuffer,
                                                         TransferMetaFlags metaFlags = kMetaNone)
{
    return {klass,
            &Transfer_Blittable<T, false>,
            &Transfer_Blittable<T, true>,
            fixedBuffer ? &Transfer_Blittable_FixedBufferField<T> : nullptr,
            metaFlags,
            false};
}

// Structs read member by member into their managed layout, which must be the native one.
template <typename T>
void AddStructGroup(TransferFunctionScriptingTraits& traits, ScriptingClassPtr klass)
{
    if (klass != nullptr && scripting_class_instance_size(klass) - kObjectHeaderSize == int32_t(sizeof(T)))
        traits.groups.push_back(ValueGroup<T>(klass, false));
}
} // namespace

void InitializeTransferFunctionScriptingTraitsForSafeBinaryRead(TransferFunctionScriptingTraits& traits)
{
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    const CoreScriptingClasses* core = GetCoreScriptingClassesPtr();
    traits.groups.clear();
    traits.groups.push_back(ValueGroup<int32_t>(common.int32, true));
    // A Boolean is asked for as "UInt8": a stored "bool" or wider integer reaches it converted.
    traits.groups.push_back(ValueGroup<uint8_t>(common.boolean, true, kMetaByteIsBoolean));
    traits.groups.push_back(ValueGroup<float>(common.floatSingle, true));
    traits.groups.push_back(
        {common.string, &Transfer_String<false>, &Transfer_String<true>, nullptr, kMetaNone, false});
    if (core != nullptr)
    {
        AddStructGroup<Vector3f>(traits, core->vector3);
        AddStructGroup<math::int3_storage>(traits, core->vector3Int);
        AddStructGroup<Vector2f>(traits, core->vector2);
        AddStructGroup<Quaternionf>(traits, core->quaternion);
        AddStructGroup<ColorRGBAf>(traits, core->color);
    }
    traits.groups.push_back(ValueGroup<uint8_t>(common.byte, true));
    traits.groups.push_back(ValueGroup<int16_t>(common.int16, true));
    traits.groups.push_back(ValueGroup<int64_t>(common.int64, true));
    traits.groups.push_back(ValueGroup<uint16_t>(common.charClass, true, kMetaCharacter));
    if (core != nullptr)
    {
        AddStructGroup<Vector4f>(traits, core->vector4);
        AddStructGroup<Rectf>(traits, core->rect);
        AddStructGroup<Matrix4x4f>(traits, core->matrix4x4);
        AddStructGroup<ColorRGBA32>(traits, core->color32);
    }
    traits.groups.push_back(ValueGroup<int8_t>(common.sByte, true));
    traits.groups.push_back(ValueGroup<uint16_t>(common.uInt16, true));
    traits.groups.push_back(ValueGroup<uint32_t>(common.uInt32, true));
    traits.groups.push_back(ValueGroup<uint64_t>(common.uInt64, true));
    traits.groups.push_back(ValueGroup<double>(common.floatDouble, true));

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
