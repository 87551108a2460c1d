// The command functions of the JSON reader and writer over managed memory, one instance of each
// template per visitor: values whose managed layout is their native type's (moved through a local
// copy, as managed fields need not be aligned for the native type), strings, engine-object and asset
// references as {"instanceID": n}, nested objects, fixed buffers, arrays and lists, and the
// serialization callbacks. Reading changes a field only when its member was read; writing changes
// nothing but null element slots of arrays of nested objects, which get new objects.
#include <cstring>

#include "Modules/JSONSerialize/JSONArrayMember.h"
#include "Modules/JSONSerialize/JSONManagedReferences.h"
#include "Modules/JSONSerialize/JSONRead.h"
#include "Modules/JSONSerialize/JSONTransferScriptingObject.h"
#include "Modules/JSONSerialize/JSONWrite.h"
#include "Runtime/Geometry/GeometryTransfer.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/AnimationCurveTransfer.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Math/GradientTransfer.h"
#include "Runtime/Math/MathTransfer.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ExecuteSerializationCommands.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/LinearCollectionField.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ManagedReferencesTransferState.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCache.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ScriptingValueTransfers.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCommandQueueBuilder.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SimpleNativeClassConverter.h"
#include "Runtime/Mono/TransferPPtrToMonoObject.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Serialize/TypeTreeQueries.h"
#include "Runtime/Utilities/Hash128.h"

namespace
{
constexpr int32_t kObjectHeaderSize = 16;
constexpr int kReferenceSize = 8;
constexpr TransferInstructionFlags kTransferCloning = TransferInstructionFlags(0x80);
constexpr TransferMetaFlags kMetaCharacter = TransferMetaFlags(0x2000000);
constexpr TransferMetaFlags kMetaReferencesList = TransferMetaFlags(1);

template <class T>
constexpr TransferRequestSignature kSignature{T::IsReading() ? kTransferTypeJSONRead : kTransferTypeJSONWrite, false};

// An engine-object reference inside managed data; a member without "instanceID" reads 0.
struct MonoPPtr
{
    int32_t instanceID = 0;
    static const char* GetTypeString() { return "PPtr<$>"; }
    template <class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(instanceID, "instanceID");
    }
};

template <class T>
T& VisitorOf(const RuntimeSerializationCommandInfo& info)
{
    return *static_cast<T*>(info.transfer);
}

// A new managed array when the count differs from the holder's; the same array otherwise.
void ResizeHolder(ArrayInfo& holder, ScriptingClassPtr elementClass, int elementSize, size_t count)
{
    if (holder.array && holder.length == int32_t(count))
        return;
    holder.array = scripting_array_new(elementClass, elementSize, uintptr_t(count));
    holder.length = int32_t(count);
}

template <class V>
V* ArrayElements(const ArrayInfo& holder)
{
    return holder.length > 0 ? static_cast<V*>(scripting_array_element_ptr(holder.array, 0, int(sizeof(V)))) : nullptr;
}

template <class T, bool IsArray, class V>
void Transfer_Blittable(const SerializationCommandArguments& args, RuntimeSerializationCommandInfo& info)
{
    T& transfer = VisitorOf<T>(info);
    const StaticTransferFieldInfo& field = args.staticInfo;
    if constexpr (!IsArray)
    {
        if (!info.target.HasData())
            return;
        void* address = info.target.FieldAddress(field.offset);
        V value;
        memcpy(&value, address, sizeof(V));
        transfer.Transfer(value, field.name, field.metaFlags);
        if constexpr (T::IsReading())
            memcpy(address, &value, sizeof(V));
    }
    else
    {
        ArrayInfo& holder = *info.array;
        dynamic_array<V> values(kMemTempAlloc);
        if constexpr (T::IsWriting())
        {
            values.resize_uninitialized(size_t(holder.length));
            if (holder.length > 0)
                memcpy(values.data(), ArrayElements<V>(holder), values.size() * sizeof(V));
            transfer.Transfer(values, field.name, field.metaFlags);
        }
        else
        {
            if (!ReadArrayMember(transfer, values, field.name, field.metaFlags) || !info.target.HasData())
                return;
            ResizeHolder(holder, field.elementClass, int(sizeof(V)), values.size());
            if (!values.empty())
                memcpy(ArrayElements<V>(holder), values.data(), values.size() * sizeof(V));
        }
    }
}

template <class T, class V>
void Transfer_Blittable_FixedBufferField(const SerializationCommandArguments& args,
                                         RuntimeSerializationCommandInfo& info)
{
    if (!info.target.HasData())
        return;
    T& transfer = VisitorOf<T>(info);
    const int32_t bufferBytes = scripting_class_instance_size(args.staticInfo.klass) - kObjectHeaderSize;
    const size_t capacity = bufferBytes > 0 ? size_t(bufferBytes) / sizeof(V) : 0;
    void* buffer = info.target.FieldAddress(args.staticInfo.offset);
    dynamic_array<V> values(kMemTempAlloc);
    if constexpr (T::IsWriting())
    {
        values.resize_uninitialized(capacity);
        memcpy(values.data(), buffer, capacity * sizeof(V));
        transfer.Transfer(values, args.staticInfo.name, args.staticInfo.metaFlags);
    }
    else
    {
        transfer.Transfer(values, args.staticInfo.name, args.staticInfo.metaFlags);
        const size_t kept = values.size() < capacity ? values.size() : capacity;
        if (kept != 0)
            memcpy(buffer, values.data(), kept * sizeof(V));
    }
}

core::string NativeString(ScriptingStringPtr string)
{
    return string ? scripting_cpp_string_for(string) : core::string(kMemTempAlloc);
}

// Converters between one managed value (a field of a view, or an array element) and the native
// form the visitors transfer. Reading stores only what was read.
struct Converter_String
{
    typedef core::string Native;
    static int ElementSize(ScriptingClassPtr) { return kReferenceSize; }
    static Native FromField(const GeneralMonoObject& holder, const StaticTransferFieldInfo& field)
    {
        return NativeString(holder.GetReferenceAt(field.offset).ToScriptingString());
    }
    static void ToField(const GeneralMonoObject& holder, const StaticTransferFieldInfo& field, const Native& value,
                        TransferBase&)
    {
        holder.SetValueOnField(field.offset,
                               scripting_string_new(value.c_str(), unsigned(value.size())).ToScriptingObject());
    }
    static Native FromElement(const ArrayInfo& array, int32_t index, ScriptingClassPtr)
    {
        return NativeString(Scripting::GetScriptingArrayStringElementNoRefImpl(array.array, index));
    }
    static void ToElement(const ArrayInfo& array, int32_t index, const Native& value, ScriptingClassPtr, TransferBase&)
    {
        Scripting::SetScriptingArrayStringElementImpl(array.array, index,
                                                      scripting_string_new(value.c_str(), unsigned(value.size())));
    }
};

// Engine objects as their instance ids (0 for null); read ids become the objects' wrappers.
struct Converter_OxlenEngineObject
{
    typedef MonoPPtr Native;
    static int ElementSize(ScriptingClassPtr) { return kReferenceSize; }
    static Native FromField(const GeneralMonoObject& holder, const StaticTransferFieldInfo& field)
    {
        return {Scripting::GetInstanceIDFor(holder.GetReferenceAt(field.offset))};
    }
    static void ToField(const GeneralMonoObject& holder, const StaticTransferFieldInfo& field, const Native& value,
                        TransferBase& transfer)
    {
        holder.SetValueOnField(field.offset, Wrapper(value, transfer));
    }
    static Native FromElement(const ArrayInfo& array, int32_t index, ScriptingClassPtr)
    {
        return {Scripting::GetInstanceIDFor(Scripting::GetScriptingArrayObjectElementNoRefImpl(array.array, index))};
    }
    static void ToElement(const ArrayInfo& array, int32_t index, const Native& value, ScriptingClassPtr,
                          TransferBase& transfer)
    {
        Scripting::SetScriptingArrayObjectElementImpl(array.array, index, Wrapper(value, transfer));
    }
    static ScriptingObjectPtr Wrapper(const Native& value, TransferBase& transfer)
    {
        return TransferPPtrToMonoObject(value.instanceID, transfer.GetFlags(), transfer.GetResolver());
    }
};

// The managed value is a struct whose first 32 bits are an instance id; nothing is looked up.
struct Converter_AssetReference
{
    typedef MonoPPtr Native;
    static int ElementSize(ScriptingClassPtr klass) { return scripting_class_array_element_size(klass); }
    static Native FromField(const GeneralMonoObject& holder, const StaticTransferFieldInfo& field)
    {
        return FromBytes(holder.FieldAddress(field.offset));
    }
    static void ToField(const GeneralMonoObject& holder, const StaticTransferFieldInfo& field, const Native& value,
                        TransferBase&)
    {
        memcpy(holder.FieldAddress(field.offset), &value.instanceID, sizeof(int32_t));
    }
    static Native FromElement(const ArrayInfo& array, int32_t index, ScriptingClassPtr klass)
    {
        return FromBytes(scripting_array_element_ptr(array.array, index, ElementSize(klass)));
    }
    static void ToElement(const ArrayInfo& array, int32_t index, const Native& value, ScriptingClassPtr klass,
                          TransferBase&)
    {
        if (ElementSize(klass) >= int(sizeof(int32_t)))
            memcpy(scripting_array_element_ptr(array.array, index, ElementSize(klass)), &value.instanceID,
                   sizeof(int32_t));
    }
    static Native FromBytes(const void* bytes)
    {
        Native value;
        memcpy(&value.instanceID, bytes, sizeof(int32_t));
        return value;
    }
};

template <class T, class Converter, bool IsArray>
void Transfer_Converted(const SerializationCommandArguments& args, RuntimeSerializationCommandInfo& info)
{
    T& transfer = VisitorOf<T>(info);
    const StaticTransferFieldInfo& field = args.staticInfo;
    typedef typename Converter::Native Native;
    if constexpr (!IsArray)
    {
        if (!info.target.HasData())
            return;
        Native value{};
        if constexpr (T::IsWriting())
            value = Converter::FromField(info.target, field);
        transfer.Transfer(value, field.name, field.metaFlags);
        if constexpr (T::IsReading())
        {
            if (transfer.DidReadLastProperty())
                Converter::ToField(info.target, field, value, transfer);
        }
    }
    else
    {
        ArrayInfo& holder = *info.array;
        dynamic_array<Native> values(kMemTempAlloc);
        if constexpr (T::IsWriting())
        {
            for (int32_t i = 0; i < holder.length; ++i)
                values.push_back(Converter::FromElement(holder, i, field.elementClass));
            transfer.Transfer(values, field.name, field.metaFlags);
        }
        else
        {
            if (!ReadArrayMember(transfer, values, field.name, field.metaFlags) || !info.target.HasData())
                return;
            ResizeHolder(holder, field.elementClass, Converter::ElementSize(field.elementClass), values.size());
            for (size_t i = 0; i < values.size(); ++i)
                Converter::ToElement(holder, int32_t(i), values[i], field.elementClass, transfer);
        }
    }
}

// The field and element functions of the kinds that go through a converter.
template <class T, bool IsArray>
constexpr SerializationCommandFunction Transfer_String = &Transfer_Converted<T, Converter_String, IsArray>;
template <class T, bool IsArray>
constexpr SerializationCommandFunction Transfer_OxlenEngineObject =
    &Transfer_Converted<T, Converter_OxlenEngineObject, IsArray>;
template <class T, bool IsArray>
constexpr SerializationCommandFunction Transfer_AssetReference =
    &Transfer_Converted<T, Converter_AssetReference, IsArray>;
template <class T, class V, bool IsArray>
constexpr SerializationCommandFunction Transfer_SimpleNativeClass =
    &Transfer_Converted<T, Converter_SimpleNativeClass<V>, IsArray>;

// The fields of one nested object, run by the visitor inside the object's member.
struct ManagedObjectTransferer
{
    SerializationCommandProvider provider;
    GeneralMonoObject target;

    static const char* GetTypeString() { return "Generic Mono"; }
    template <class T>
    void Transfer(T& transfer)
    {
        // Without memory (the holder itself had none) there is nothing the commands could address.
        if (!target.HasData())
            return;
        provider.current = provider.begin;
        provider.remaining = provider.count;
        ExecuteSerializationCommands(provider, transfer, target);
    }
};

// The view a nested object's commands run against: a value in place, else the object in the field
// (a new, constructed one for null, which only the reader stores).
GeneralMonoObject GeneralMonoObjectToTransferFor(const StaticTransferFieldInfo& field,
                                                 const RuntimeSerializationCommandInfo& info, bool store)
{
    const GeneralMonoObject& target = info.target;
    if (!target.HasData())
    {
        if (field.isValueType)
            return GeneralMonoObject::ForObject(scripting_object_new(field.klass), field.klass);
        return GeneralMonoObject(true, nullptr, field.klass, -1);
    }
    if (!field.isValueType)
        return GetOrCreateObjectStoredInField(field.field, target, store);
    const int32_t offset = target.IsObject() ? field.offset : field.offset - kObjectHeaderSize + target.GetOffset();
    return GeneralMonoObject(false, target.GetData(), field.klass, offset);
}

template <class T, bool IsArray>
void Transfer_ManagedObject(const SerializationCommandArguments& args, RuntimeSerializationCommandInfo& info);

// The elements of an array or list of nested objects: the visitors see a container whose elements
// are prepared as they are reached (a null slot of a class gets a new, constructed object).
class ArrayOfManagedObjectsTransferer
{
public:
    class iterator
    {
    public:
        iterator(ArrayOfManagedObjectsTransferer& owner, int32_t index) : m_Owner(owner), m_Index(index) {}
        ManagedObjectTransferer& operator*()
        {
            m_Element = {m_Owner.m_Commands, m_Owner.SetupManagedObjectTransferer(m_Index)};
            return m_Element;
        }
        iterator& operator++()
        {
            ++m_Index;
            return *this;
        }
        bool operator!=(const iterator& other) const { return m_Index != other.m_Index; }

    private:
        ArrayOfManagedObjectsTransferer& m_Owner;
        int32_t m_Index;
        ManagedObjectTransferer m_Element;
    };

    ArrayOfManagedObjectsTransferer(ArrayInfo& holder, ScriptingClassPtr elementClass,
                                    const SerializationCommandProvider& commands)
        : m_Holder(holder), m_ElementClass(elementClass), m_Commands(commands),
          m_IsValueType(scripting_class_is_valuetype(elementClass)),
          m_ElementSize(m_IsValueType ? scripting_class_array_element_size(elementClass) : kReferenceSize)
    {
    }

    static const char* GetTypeString() { return "Generic Mono"; }
    template <class T>
    void Transfer(T& transfer)
    {
        transfer.TransferSTLStyleArray(*this);
    }

    size_t size() const { return m_Holder.length > 0 ? size_t(m_Holder.length) : 0; }
    void resize(size_t count) { ResizeHolder(m_Holder, m_ElementClass, m_ElementSize, count); }
    iterator begin() { return iterator(*this, 0); }
    iterator end() { return iterator(*this, int32_t(size())); }

private:
    GeneralMonoObject SetupManagedObjectTransferer(int32_t index)
    {
        if (m_IsValueType)
            return GeneralMonoObject(false, m_Holder.array.GetBackendPointer(), m_ElementClass,
                                     scripting_array_object_header_size() + index * m_ElementSize);
        ScriptingObjectPtr element = Scripting::GetScriptingArrayObjectElementNoRefImpl(m_Holder.array, index);
        if (!element)
        {
            element = scripting_object_new(m_ElementClass);
            Scripting::RuntimeObjectInitLogException(element);
            Scripting::SetScriptingArrayObjectElementImpl(m_Holder.array, index, element);
        }
        return GeneralMonoObject::ForObject(element, m_ElementClass);
    }

    ArrayInfo& m_Holder;
    ScriptingClassPtr m_ElementClass;
    SerializationCommandProvider m_Commands;
    bool m_IsValueType;
    int m_ElementSize;
};

template <class T, bool IsArray>
void Transfer_ManagedObject(const SerializationCommandArguments& args, RuntimeSerializationCommandInfo& info)
{
    T& transfer = VisitorOf<T>(info);
    const StaticTransferFieldInfo& field = args.staticInfo;
    if constexpr (!IsArray)
    {
        const GeneralMonoObject target = GeneralMonoObjectToTransferFor(field, info, T::IsReading());
        ManagedObjectTransferer nested{TakeNestedCommands(*info.provider, field.nestedCommandCount), target};
        transfer.Transfer(nested, field.name, field.metaFlags);
    }
    else
    {
        const SerializationCommandProvider nested = TakeNestedCommands(*info.provider, field.nestedCommandCount);
        ArrayInfo& holder = *info.array;
        ManagedReferencesTransferState* state = transfer.GetManagedReferencesTransferState();
        const bool empty = T::IsReading() ? holder.length <= 0 : holder.length == 0;
        // The list stays present when the elements could hold references though none did.
        if (empty && state != nullptr && !state->IsUsed() && TypeTreeQueries::HasManagedReferences(field.elementClass))
        {
            state->PrepareForTransfer(T::IsWriting(), T::IsWriting());
            state->SetUsed();
        }
        if (!info.target.HasData())
            return;
        ArrayOfManagedObjectsTransferer elements(holder, field.elementClass, nested);
        transfer.Transfer(elements, field.name, field.metaFlags);
    }
}

template <class T>
void TransferField_LinearCollection(const SerializationCommandArguments& args, RuntimeSerializationCommandInfo& info)
{
    const LinearCollectionField collection(info.target, args.staticInfo.field);
    ArrayInfo holder{ScriptingArrayPtr(), -1};
    if (info.target.HasData())
        holder = collection.GetArray();
    if constexpr (T::IsWriting())
    {
        // A null collection is written as an empty array.
        if (!holder.array || holder.length == -1)
        {
            ScriptingClassPtr element = args.staticInfo.elementClass;
            const int elementSize = args.staticInfo.byReference || !scripting_class_is_valuetype(element)
                                        ? kReferenceSize
                                        : scripting_class_array_element_size(element);
            holder = {scripting_array_new(element, elementSize, 0), 0};
        }
    }
    RuntimeSerializationCommandInfo element = info;
    element.array = &holder;
    args.staticInfo.elementFunction(args, element);
    if constexpr (T::IsReading())
    {
        if (holder.length != -1 && info.target.HasData())
            collection.SetArray(holder);
    }
}

template <class T>
void InvokeMethod(const SerializationCommandArguments& args, RuntimeSerializationCommandInfo& info)
{
    T& transfer = VisitorOf<T>(info);
    const bool wanted = T::IsReading() ? args.afterDeserialization : args.beforeSerialization;
    if (!wanted || transfer.HasFlag(kTransferCloning) || !info.target.HasData())
        return;
    if constexpr (T::IsReading())
    {
        if (ManagedReferencesTransferState* state = transfer.GetManagedReferencesTransferState();
            state != nullptr && state->IsUsed())
        {
            state->RegisterDeferredDeserializationCallback(info.target, args.method);
            return;
        }
    }
    ScriptingInvocation invocation(args.method);
    info.target.SetTargetOfScriptingInvocation(invocation);
    invocation.logException = info.target.IsObject();
    ScriptingExceptionPtr exception;
    invocation.Invoke<void>(&exception);
}

template <class T, class V>
TransferFunctionScriptingTraits::CommandGroup BlittableGroup(ScriptingClassPtr klass, bool fixedBuffer,
                                                             TransferMetaFlags metaFlags = kMetaNone)
{
    SerializationCommandFunction buffer = nullptr;
    if constexpr (std::is_arithmetic_v<V>)
        buffer = fixedBuffer ? &Transfer_Blittable_FixedBufferField<T, V> : nullptr;
    return {klass, &Transfer_Blittable<T, false, V>, &Transfer_Blittable<T, true, V>, buffer, metaFlags, false};
}

// A struct is moved as its native type only when the managed layout has the native size: a
// stand-in struct without its fields would otherwise be written past its end.
template <class T, class V>
void AddStructGroup(TransferFunctionScriptingTraits& traits, ScriptingClassPtr klass)
{
    if (klass != nullptr && scripting_class_instance_size(klass) - kObjectHeaderSize == int32_t(sizeof(V)))
        traits.groups.push_back(BlittableGroup<T, V>(klass, false));
}

template <class T, class V>
void AddSimpleNativeClassGroup(TransferFunctionScriptingTraits& traits, ScriptingClassPtr klass)
{
    if (klass != nullptr)
        traits.groups.push_back({klass, Transfer_SimpleNativeClass<T, V, false>, Transfer_SimpleNativeClass<T, V, true>,
                                 nullptr, kMetaNone, false});
}

template <class T>
void InitializeTransferFunctionScriptingTraitsFor(TransferFunctionScriptingTraits& traits)
{
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    const CoreScriptingClasses* core = GetCoreScriptingClassesPtr();
    traits.groups.clear_dealloc();
    traits.groups.push_back(BlittableGroup<T, int32_t>(common.int32, true));
    traits.groups.push_back(BlittableGroup<T, uint8_t>(common.boolean, true, kMetaByteIsBoolean));
    traits.groups.push_back(BlittableGroup<T, float>(common.floatSingle, true));
    traits.groups.push_back(
        {common.string, Transfer_String<T, false>, Transfer_String<T, true>, nullptr, kMetaNone, false});
    if (core != nullptr)
    {
        AddStructGroup<T, Vector3f>(traits, core->vector3);
        AddStructGroup<T, math::int3_storage>(traits, core->vector3Int);
        AddStructGroup<T, Vector2f>(traits, core->vector2);
        AddStructGroup<T, Vector2IntValue>(traits, core->vector2Int);
        AddStructGroup<T, Quaternionf>(traits, core->quaternion);
        AddStructGroup<T, ColorRGBAf>(traits, core->color);
        AddStructGroup<T, AABB>(traits, core->bounds);
        AddStructGroup<T, BoundsInt>(traits, core->boundsInt);
    }
    traits.groups.push_back(BlittableGroup<T, uint8_t>(common.byte, true));
    traits.groups.push_back(BlittableGroup<T, int16_t>(common.int16, true));
    traits.groups.push_back(BlittableGroup<T, int64_t>(common.int64, true));
    traits.groups.push_back(BlittableGroup<T, uint16_t>(common.charClass, true, kMetaCharacter));
    if (core != nullptr)
    {
        AddStructGroup<T, Vector4f>(traits, core->vector4);
        AddStructGroup<T, Rectf>(traits, core->rect);
        AddStructGroup<T, RectIntValue>(traits, core->rectInt);
        AddStructGroup<T, Matrix4x4f>(traits, core->matrix4x4);
        AddStructGroup<T, ColorRGBA32>(traits, core->color32);
        AddStructGroup<T, LayerMaskValue>(traits, core->layerMask);
        AddStructGroup<T, PropertyNameText>(traits, core->propertyName);
        AddStructGroup<T, SphericalHarmonicsL2>(traits, core->sphericalHarmonicsL2);
        AddStructGroup<T, Hash128>(traits, core->hash128);
        AddSimpleNativeClassGroup<T, AnimationCurveTpl<float>>(traits, core->animationCurve);
        AddSimpleNativeClassGroup<T, Gradient>(traits, core->gradient);
    }
    traits.groups.push_back(BlittableGroup<T, int8_t>(common.sByte, true));
    traits.groups.push_back(BlittableGroup<T, uint16_t>(common.uInt16, true));
    traits.groups.push_back(BlittableGroup<T, uint32_t>(common.uInt32, true));
    traits.groups.push_back(BlittableGroup<T, uint64_t>(common.uInt64, true));
    traits.groups.push_back(BlittableGroup<T, double>(common.floatDouble, true));

    traits.invoke = &InvokeMethod<T>;
    traits.linearCollection = &TransferField_LinearCollection<T>;
    traits.managedObject = {
        nullptr, &Transfer_ManagedObject<T, false>, &Transfer_ManagedObject<T, true>, nullptr, kMetaNone, false};
    traits.managedReference = {
        nullptr, &Transfer_ManagedObjectRef<T, false>, &Transfer_ManagedObjectRef<T, true>, nullptr, kMetaNone, false};
    traits.engineObject = {core != nullptr ? core->object : nullptr,
                           Transfer_OxlenEngineObject<T, false>,
                           Transfer_OxlenEngineObject<T, true>,
                           nullptr,
                           kMetaNone,
                           true};
    traits.assetReference = {
        common.int32, Transfer_AssetReference<T, false>, Transfer_AssetReference<T, true>, nullptr, kMetaNone, true};
}

template <class T>
void CreateAndAddScriptingTraitsToCacheFor()
{
    TransferFunctionScriptingTraits* traits = OXLEN_NEW(TransferFunctionScriptingTraits, kMemSerialization)();
    InitializeTransferFunctionScriptingTraitsFor<T>(*traits);
    AddTransferFunctionScriptingTraitsToCache(kSignature<T>.transferType, traits);
}

template <class T>
void RunCommands(T& transfer, const GeneralMonoObject& target, SerializationCache::Data*& data)
{
    if (data == nullptr)
        data = SerializationCache::FetchData(target.GetClass());
    if (const SerializationCommandList* commands = SerializationCache::FetchCommands(data, kSignature<T>))
    {
        SerializationCommandProvider provider = ProviderFor(*commands);
        ExecuteSerializationCommands(provider, transfer, target);
        return;
    }
    const TransferFunctionScriptingTraits* traits = GetScriptingTraitsForTransferType(kSignature<T>.transferType);
    const CoreScriptingClasses* core = GetCoreScriptingClassesPtr();
    if (traits == nullptr || core == nullptr || target.GetClass() == nullptr)
        return;
    // No cached list: one for this call alone.
    SerializationCommandQueueBuilder builder;
    BuildSerializationCommandQueueFor({target.GetClass(), core, 0, kSignature<T>, traits}, builder, false, nullptr);
    SerializationCommandProvider provider = ProviderFor(builder.commands);
    ExecuteSerializationCommands(provider, transfer, target);
}

template <class T>
void TransferWholeObject(T& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                         SerializationCache::Data*& data)
{
    if (!object || klass == nullptr)
        return;
    const GeneralMonoObject target = GeneralMonoObject::ForObject(object, klass);
    transfer.SetInvalidData(false);
    ManagedReferencesTransferState state(transfer);
    RunCommands(transfer, target, data);
    if (!state.IsUsed())
        return;
    ManagedReferencesList list{&state};
    transfer.Transfer(list, kRegistryLabel, kMetaReferencesList);
    if constexpr (T::IsReading())
    {
        if (!transfer.HasInvalidData())
            state.PerformDeferredDeserializationCallbacks(object);
    }
}

template <class T>
void TransferWithScriptCache(T& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                             const MonoScriptCache* cache)
{
    SerializationCache::Data* data = nullptr;
    if (cache != nullptr)
        data = static_cast<SerializationCache::Data*>(
            const_cast<void*>(__atomic_load_n(&cache->serializationData, __ATOMIC_ACQUIRE)));
    TransferWholeObject(transfer, object, klass, data);
    if (cache != nullptr && data != nullptr)
        __atomic_store_n(&const_cast<MonoScriptCache*>(cache)->serializationData, static_cast<const void*>(data),
                         __ATOMIC_RELEASE);
}
} // namespace

void TransferScriptingObject(JSONRead& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                             const MonoScriptCache* cache)
{
    TransferWithScriptCache(transfer, object, klass, cache);
}

void TransferScriptingObject(JSONWrite& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                             const MonoScriptCache* cache)
{
    TransferWithScriptCache(transfer, object, klass, cache);
}

void TransferScriptingObject(JSONRead& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                             SerializationCache::Data*& data)
{
    TransferWholeObject(transfer, object, klass, data);
}

void TransferScriptingObject(JSONWrite& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                             SerializationCache::Data*& data)
{
    TransferWholeObject(transfer, object, klass, data);
}

void TransferScriptingObjectFields(JSONRead& transfer, const GeneralMonoObject& target)
{
    SerializationCache::Data* data = nullptr;
    RunCommands(transfer, target, data);
}

void TransferScriptingObjectFields(JSONWrite& transfer, const GeneralMonoObject& target)
{
    SerializationCache::Data* data = nullptr;
    RunCommands(transfer, target, data);
}

void CreateJSONTransferFunctionScriptingTraits()
{
    CreateAndAddScriptingTraitsToCacheFor<JSONRead>();
    CreateAndAddScriptingTraitsToCacheFor<JSONWrite>();
}

void WriteQueueForJSONTransferFunctionsIntoCache(ScriptingClassPtr klass, SerializationCache::Data& data)
{
    SerializationCache::WriteQueueForTransferSignatureIntoCache(kSignature<JSONRead>, klass, data);
    SerializationCache::WriteQueueForTransferSignatureIntoCache(kSignature<JSONWrite>, klass, data);
}
