// The command functions of the raw-stream writer: each writes one field, or one whole collection, of
// a managed object straight from its memory, in the layout the raw-stream reader expects. Arrays of
// plain values are written from the managed array's storage as one block; nothing is copied first.
// Null values are written as their empty or default form.
#include <charconv>
#include <cstring>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/AnimationCurveTransfer.h"
#include "Runtime/Math/GradientTransfer.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/CommandTargets.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ExecuteSerializationCommands.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/LinearCollectionField.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ManagedReferencesTransferState.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ScriptingValueKinds.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ScriptingValueLayouts.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SimpleNativeClassConverter.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingExceptionPtr.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Serialize/StreamedBinaryWrite.h"
#include "Runtime/Serialize/TypeTreeQueries.h"
#include "Runtime/Utilities/UTF8.h"

namespace
{
constexpr int32_t kObjectHeaderSize = 16;
constexpr int kReferenceSize = 8;
constexpr TransferInstructionFlags kTransferCloning = TransferInstructionFlags(0x80);

StreamedBinaryWrite& WriterOf(const RuntimeSerializationCommandInfo& info)
{
    return *static_cast<StreamedBinaryWrite*>(info.transfer);
}

// The holder's element count (0 without array), written as the count.
int32_t WriteCount(StreamedBinaryWrite& transfer, const ArrayInfo& holder)
{
    const int32_t count = holder.length < 0 || !holder.array ? 0 : holder.length;
    transfer.GetCachedWriter().Write(&count, sizeof(count));
    return count;
}

template <typename T>
void WriteValue(StreamedBinaryWrite& transfer, const T& value)
{
    transfer.GetCachedWriter().Write(&value, sizeof(T));
    if constexpr (sizeof(T) < 4)
        transfer.Align();
}

template <>
void WriteValue<Matrix4x4Value>(StreamedBinaryWrite& transfer, const Matrix4x4Value& value)
{
    Matrix4x4Value rows;
    for (int row = 0; row < 4; ++row)
    {
        for (int column = 0; column < 4; ++column)
            rows.m[row * 4 + column] = value.m[column * 4 + row];
    }
    transfer.GetCachedWriter().Write(rows.m, sizeof(rows.m));
}

void WriteText(StreamedBinaryWrite& transfer, const char* text, size_t length)
{
    const int32_t count = int32_t(length);
    CachedWriter& writer = transfer.GetCachedWriter();
    writer.Write(&count, sizeof(count));
    writer.Write(text, length);
    transfer.Align();
}

template <>
void WriteValue<PropertyNameValue>(StreamedBinaryWrite& transfer, const PropertyNameValue& value)
{
    char text[16];
    const std::to_chars_result written = std::to_chars(text, text + sizeof(text), value.id);
    WriteText(transfer, text, size_t(written.ptr - text));
    transfer.Align();
}

// Values whose stored form is not their memory: written one by one.
template <typename T>
constexpr bool kWriteElementByElement = std::is_same_v<T, PropertyNameValue> || std::is_same_v<T, Matrix4x4Value>;

template <typename T, bool IsArray>
void Transfer_Blittable(const SerializationCommandArguments& args, RuntimeSerializationCommandInfo& info)
{
    StreamedBinaryWrite& transfer = WriterOf(info);
    if constexpr (!IsArray)
    {
        T value{};
        if (info.target.HasData())
            memcpy(&value, info.target.FieldAddress(args.staticInfo.offset), sizeof(T));
        WriteValue(transfer, value);
    }
    else
    {
        const ArrayInfo& holder = *info.array;
        const int32_t count = WriteCount(transfer, holder);
        CachedWriter& writer = transfer.GetCachedWriter();
        if (count != 0)
        {
            const T* elements = static_cast<const T*>(scripting_array_element_ptr(holder.array, 0, int(sizeof(T))));
            if constexpr (kWriteElementByElement<T>)
            {
                for (int32_t i = 0; i < count; ++i)
                    WriteValue(transfer, elements[i]);
            }
            else
            {
                writer.Write(elements, size_t(count) * sizeof(T));
            }
        }
        transfer.Align();
    }
}

template <typename T>
void Transfer_Blittable_FixedBufferField(const SerializationCommandArguments& args,
                                         RuntimeSerializationCommandInfo& info)
{
    StreamedBinaryWrite& transfer = WriterOf(info);
    const int32_t bufferBytes = scripting_class_instance_size(args.staticInfo.klass) - kObjectHeaderSize;
    const int32_t count = bufferBytes > 0 ? int32_t(size_t(bufferBytes) / sizeof(T)) : 0;
    CachedWriter& writer = transfer.GetCachedWriter();
    writer.Write(&count, sizeof(count));
    if (info.target.HasData())
    {
        writer.Write(info.target.FieldAddress(args.staticInfo.offset), size_t(count) * sizeof(T));
    }
    else
    {
        const T zero{};
        for (int32_t i = 0; i < count; ++i)
            writer.Write(&zero, sizeof(T));
    }
    transfer.Align();
}

// The string's UTF-8 form up to its first zero byte; a null string is empty.
void WriteManagedString(StreamedBinaryWrite& transfer, ScriptingStringPtr string)
{
    const int units = string ? scripting_string_length(string) : 0;
    if (units <= 0)
    {
        WriteText(transfer, "", 0);
        return;
    }
    const uint16_t* chars = scripting_string_chars(string);
    char local[1024];
    dynamic_array<char> heap(kMemTempAlloc);
    char* bytes = local;
    size_t length = size_t(units);
    if (size_t(units) * 4 > sizeof(local))
    {
        heap.resize_uninitialized(size_t(units) * 4);
        bytes = heap.data();
    }
    if (!FastTestAndConvertUtf16ToAscii(bytes, chars, units))
        ConvertUTF16toUTF8(chars, size_t(units), reinterpret_cast<uint8_t*>(bytes), length);
    if (const void* zero = memchr(bytes, 0, length))
        length = size_t(static_cast<const char*>(zero) - bytes);
    WriteText(transfer, bytes, length);
}

ScriptingStringPtr StringAt(ScriptingObjectPtr object)
{
    return ScriptingStringPtr(reinterpret_cast<NatrunString*>(object.GetBackendPointer()));
}

template <bool IsArray>
void Transfer_String(const SerializationCommandArguments& args, RuntimeSerializationCommandInfo& info)
{
    StreamedBinaryWrite& transfer = WriterOf(info);
    if constexpr (!IsArray)
    {
        WriteManagedString(transfer, info.target.HasData()
                                         ? StringAt(info.target.GetReferenceAt(args.staticInfo.offset))
                                         : ScriptingStringPtr());
    }
    else
    {
        const ArrayInfo& holder = *info.array;
        const int32_t count = WriteCount(transfer, holder);
        for (int32_t i = 0; i < count; ++i)
            WriteManagedString(transfer, StringAt(Scripting::GetScriptingArrayObjectElementNoRefImpl(holder.array, i)));
        transfer.Align();
    }
}

// The native value behind the wrapper through its own transfer: a null field writes a new wrapper's
// values and a null element the native defaults; neither the field nor the array changes.
template <typename V, bool IsArray>
void Transfer_SimpleNativeClass(const SerializationCommandArguments& args, RuntimeSerializationCommandInfo& info)
{
    typedef Converter_SimpleNativeClass<V> Converter;
    StreamedBinaryWrite& transfer = WriterOf(info);
    if constexpr (!IsArray)
    {
        V value = info.target.HasData() ? Converter::FromField(info.target, args.staticInfo) : V();
        transfer.Transfer(value, args.staticInfo.name);
    }
    else
    {
        const ArrayInfo& holder = *info.array;
        const int32_t count = WriteCount(transfer, holder);
        for (int32_t i = 0; i < count; ++i)
        {
            V value = Converter::FromElement(holder, i, args.staticInfo.elementClass);
            transfer.Transfer(value, "data");
        }
        transfer.Align();
    }
}

template <typename V>
TransferFunctionScriptingTraits::CommandGroup SimpleNativeClassGroup()
{
    return {nullptr, &Transfer_SimpleNativeClass<V, false>, &Transfer_SimpleNativeClass<V, true>, nullptr, kMetaNone,
            false};
}

void WriteReference(StreamedBinaryWrite& transfer, int32_t instanceID)
{
    PPtr<Object> reference(instanceID);
    transfer.TransferPPtr(reference);
}

template <bool IsArray>
void Transfer_OxlenEngineObject(const SerializationCommandArguments& args, RuntimeSerializationCommandInfo& info)
{
    StreamedBinaryWrite& transfer = WriterOf(info);
    if constexpr (!IsArray)
    {
        WriteReference(transfer, info.target.HasData()
                                     ? Scripting::GetInstanceIDFor(info.target.GetReferenceAt(args.staticInfo.offset))
                                     : 0);
    }
    else
    {
        const ArrayInfo& holder = *info.array;
        const int32_t count = WriteCount(transfer, holder);
        for (int32_t i = 0; i < count; ++i)
            WriteReference(transfer, Scripting::GetInstanceIDFor(
                                         Scripting::GetScriptingArrayObjectElementNoRefImpl(holder.array, i)));
        transfer.Align();
    }
}

template <bool IsArray>
void Transfer_AssetReference(const SerializationCommandArguments& args, RuntimeSerializationCommandInfo& info)
{
    StreamedBinaryWrite& transfer = WriterOf(info);
    if constexpr (!IsArray)
    {
        int32_t id = 0;
        if (info.target.HasData())
            memcpy(&id, info.target.FieldAddress(args.staticInfo.offset), sizeof(id));
        WriteReference(transfer, id);
    }
    else
    {
        const ArrayInfo& holder = *info.array;
        const int32_t count = WriteCount(transfer, holder);
        if (count != 0)
        {
            const int32_t* ids =
                static_cast<const int32_t*>(scripting_array_element_ptr(holder.array, 0, int(sizeof(int32_t))));
            for (int32_t i = 0; i < count; ++i)
                WriteReference(transfer, ids[i]);
        }
        transfer.Align();
    }
}

void Transfer_ManagedObjectSingle(const SerializationCommandArguments& args, RuntimeSerializationCommandInfo& info)
{
    const GeneralMonoObject target = GeneralMonoObjectToTransferFor(args.staticInfo, info);
    SerializationCommandProvider nested = TakeNestedCommands(*info.provider, args.staticInfo.nestedCommandCount);
    ExecuteSerializationCommands(nested, *info.transfer, target);
}

void Transfer_ManagedObjectArray(const SerializationCommandArguments& args, RuntimeSerializationCommandInfo& info)
{
    StreamedBinaryWrite& transfer = WriterOf(info);
    SerializationCommandProvider nested = TakeNestedCommands(*info.provider, args.staticInfo.nestedCommandCount);
    const ArrayInfo& holder = *info.array;
    ScriptingClassPtr elementClass = args.staticInfo.elementClass;
    const int32_t count = holder.length < 0 || !holder.array ? 0 : holder.length;
    // The reader of an empty array of such elements expects the references block all the same.
    ManagedReferencesTransferState* state = transfer.GetManagedReferencesTransferState();
    if (count == 0 && state != nullptr && !state->IsUsed() && TypeTreeQueries::HasManagedReferences(elementClass))
    {
        state->PrepareForTransfer(true, false);
        state->SetUsed();
    }
    transfer.GetCachedWriter().Write(&count, sizeof(count));
    const bool isValueType = scripting_class_is_valuetype(elementClass);
    const int elementSize = isValueType ? scripting_class_array_element_size(elementClass) : kReferenceSize;
    for (int32_t i = 0; i < count; ++i)
    {
        nested.current = nested.begin;
        nested.remaining = nested.count;
        ExecuteSerializationCommands(nested, *info.transfer,
                                     SetupManagedObjectTransferer(holder, elementClass, isValueType, elementSize, i));
    }
}

void TransferField_LinearCollection(const SerializationCommandArguments& args, RuntimeSerializationCommandInfo& info)
{
    ArrayInfo holder{ScriptingArrayPtr(), -1};
    if (info.target.HasData())
        holder = LinearCollectionField(info.target, args.staticInfo.field).GetArray();
    // A null collection is written as an empty one; the field stays null.
    if (holder.length < 0 || !holder.array)
        holder = {ScriptingArrayPtr(), 0};
    RuntimeSerializationCommandInfo element = info;
    element.array = &holder;
    args.staticInfo.elementFunction(args, element);
}

void InvokeMethod(const SerializationCommandArguments& args, RuntimeSerializationCommandInfo& info)
{
    if (!args.beforeSerialization || WriterOf(info).HasFlag(kTransferCloning) || !info.target.HasData())
        return;
    ScriptingInvocation invocation(args.method);
    info.target.SetTargetOfScriptingInvocation(invocation);
    ScriptingExceptionPtr exception;
    invocation.Invoke<void>(&exception);
    if (exception.GetException() != nullptr)
        Scripting::LogException(exception, 0, nullptr, true);
}

int64_t ReferenceId(ManagedReferencesTransferState* state, ScriptingObjectPtr instance)
{
    return state != nullptr ? state->RegisterReference(instance) : int64_t(-2);
}

template <bool IsArray>
void Transfer_ManagedObjectRef(const SerializationCommandArguments& args, RuntimeSerializationCommandInfo& info)
{
    StreamedBinaryWrite& transfer = WriterOf(info);
    ManagedReferencesTransferState* state = UseManagedReferencesState(transfer, true);
    CachedWriter& writer = transfer.GetCachedWriter();
    if constexpr (!IsArray)
    {
        const int64_t id = ReferenceId(state, info.target.HasData() ? info.target.GetReferenceAt(args.staticInfo.offset)
                                                                    : ScriptingObjectPtr());
        writer.Write(&id, sizeof(id));
    }
    else
    {
        const ArrayInfo& holder = *info.array;
        const int32_t count = WriteCount(transfer, holder);
        for (int32_t i = 0; i < count; ++i)
        {
            const int64_t id = ReferenceId(state, Scripting::GetScriptingArrayObjectElementNoRefImpl(holder.array, i));
            writer.Write(&id, sizeof(id));
        }
    }
}

template <typename T>
TransferFunctionScriptingTraits::CommandGroup BlittableGroup(bool fixedBuffer = true)
{
    return {nullptr,
            &Transfer_Blittable<T, false>,
            &Transfer_Blittable<T, true>,
            fixedBuffer ? &Transfer_Blittable_FixedBufferField<T> : nullptr,
            kMetaNone,
            false};
}

TransferFunctionScriptingTraits::CommandGroup WriteGroupFor(ScriptingValueKind kind)
{
    switch (kind)
    {
        case kValueInt32:
            return BlittableGroup<int32_t>();
        case kValueBoolean:
            return BlittableGroup<uint8_t>();
        case kValueSingle:
            return BlittableGroup<float>();
        case kValueString:
            return {nullptr, &Transfer_String<false>, &Transfer_String<true>, nullptr, kMetaNone, false};
        case kValueByte:
            return BlittableGroup<uint8_t>();
        case kValueInt16:
            return BlittableGroup<int16_t>();
        case kValueInt64:
            return BlittableGroup<int64_t>();
        case kValueChar:
            return BlittableGroup<uint16_t>();
        case kValueSByte:
            return BlittableGroup<int8_t>();
        case kValueUInt16:
            return BlittableGroup<uint16_t>();
        case kValueUInt32:
            return BlittableGroup<uint32_t>();
        case kValueUInt64:
            return BlittableGroup<uint64_t>();
        case kValueDouble:
            return BlittableGroup<double>();
        case kValueVector2:
        case kValueVector2Int:
            return BlittableGroup<BlittableBytes<8>>(false);
        case kValueVector3:
        case kValueVector3Int:
            return BlittableGroup<BlittableBytes<12>>(false);
        case kValueBounds:
        case kValueBoundsInt:
            return BlittableGroup<BlittableBytes<24>>(false);
        case kValueColor32:
        case kValueLayerMask:
            return BlittableGroup<BlittableBytes<4>>(false);
        case kValueMatrix4x4:
            return BlittableGroup<Matrix4x4Value>(false);
        case kValueAnimationCurve:
            return SimpleNativeClassGroup<AnimationCurveTpl<float>>();
        case kValueGradient:
            return SimpleNativeClassGroup<Gradient>();
        case kValuePropertyName:
            return BlittableGroup<PropertyNameValue>(false);
        case kValueSphericalHarmonicsL2:
            return BlittableGroup<BlittableBytes<108>>(false);
        case kValueQuaternion:
        case kValueColor:
        case kValueVector4:
        case kValueRect:
        case kValueRectInt:
        case kValueHash128:
            return BlittableGroup<BlittableBytes<16>>(false);
    }
    return {};
}
} // namespace

void InitializeTransferFunctionScriptingTraitsForStreamedBinaryWrite(TransferFunctionScriptingTraits& traits)
{
    const VisitorCommandFunctions functions{&InvokeMethod,
                                            &TransferField_LinearCollection,
                                            {&Transfer_ManagedObjectSingle, &Transfer_ManagedObjectArray},
                                            {&Transfer_ManagedObjectRef<false>, &Transfer_ManagedObjectRef<true>},
                                            {&Transfer_OxlenEngineObject<false>, &Transfer_OxlenEngineObject<true>},
                                            {&Transfer_AssetReference<false>, &Transfer_AssetReference<true>}};
    FillScriptingTraits(traits, &WriteGroupFor, functions);
}
