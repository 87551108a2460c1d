// The command functions of type-tree generation: each emits the nodes of one field, node for value
// of what the raw-stream writer writes for it, with the type names, meta flags, byte sizes and
// alignment marks of the stored form. No node depends on a field's value: collections describe one
// default element, and a value's address is only handed on so that its offset is recorded.
#include <cstdio>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Math/AnimationCurveTransfer.h"
#include "Runtime/Math/GradientTransfer.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/CommandTargets.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ExecuteSerializationCommands.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/LinearCollectionField.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ManagedReferencesTransferState.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ScriptingValueKinds.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Serialize/GenerateTypeTreeTransfer.h"
#include "Runtime/Serialize/TypeTree.h"

namespace
{
constexpr TransferMetaFlags kMetaCompact = kMetaCompactValue;
constexpr TransferMetaFlags kMetaReferenceField = TransferMetaFlags(0x800001);
constexpr TransferMetaFlags kMetaBitField = TransferMetaFlags(0x400001);

GenerateTypeTreeTransfer& TreeOf(const RuntimeSerializationCommandInfo& info)
{
    return *static_cast<GenerateTypeTreeTransfer*>(info.transfer);
}

char* FieldData(const RuntimeSerializationCommandInfo& info, int32_t offset)
{
    return info.target.HasData() ? static_cast<char*>(info.target.FieldAddress(offset)) : nullptr;
}

// A scalar node; `data` (may be null) is only its address.
template <typename T>
void Leaf(GenerateTypeTreeTransfer& tree, const char* name, const char* type, char* data,
          TransferMetaFlags metaFlags = kMetaNone)
{
    T local{};
    T& value = data != nullptr ? *reinterpret_cast<T*>(data) : local;
    tree.TransferWithTypeString(value, name, type, metaFlags);
}

char* At(char* data, size_t offset)
{
    return data != nullptr ? data + offset : nullptr;
}

// Consecutive 4-byte scalar children.
template <typename T>
void Components(GenerateTypeTreeTransfer& tree, const char* const* names, int count, const char* type, char* data)
{
    for (int i = 0; i < count; ++i)
        Leaf<T>(tree, names[i], type, At(data, size_t(i) * sizeof(T)));
}

template <typename T>
void Composite(GenerateTypeTreeTransfer& tree, const char* name, const char* type, char* data,
               TransferMetaFlags metaFlags, const char* const* names, int count, const char* componentType)
{
    tree.BeginTransfer(name, type, data, metaFlags);
    Components<T>(tree, names, count, componentType, data);
    tree.EndTransfer();
}

const char* const kXYZW[] = {"x", "y", "z", "w"};
const char* const kRGBA[] = {"r", "g", "b", "a"};
const char* const kRect[] = {"x", "y", "width", "height"};

void StringNodes(GenerateTypeTreeTransfer& tree, const char* name, char* data, TransferMetaFlags metaFlags)
{
    tree.BeginTransfer(name, "string", data, metaFlags);
    int count = 0;
    tree.BeginArrayTransfer("Array", "Array", count, kMetaInternal);
    Leaf<char>(tree, "data", "char", nullptr);
    tree.EndArrayTransfer();
    tree.Align();
    tree.EndTransfer();
}

void BoxNodes(GenerateTypeTreeTransfer& tree, const char* name, const char* type, const char* const* parts,
              const char* partType, const char* componentType, char* data, TransferMetaFlags metaFlags)
{
    tree.BeginTransfer(name, type, data, metaFlags);
    for (int part = 0; part < 2; ++part)
        Composite<float>(tree, parts[part], partType, At(data, size_t(part) * 12), kMetaCompact, kXYZW, 3,
                         componentType);
    tree.EndTransfer();
}

// What the native value's own transfer emits for a default value; the field holds only a wrapper.
template <typename V>
void NativeValueNodes(GenerateTypeTreeTransfer& tree, const char* name, TransferMetaFlags metaFlags)
{
    V value;
    tree.Transfer(value, name, metaFlags);
}

// The nodes of one value of the kind; a single field's small values are followed by padding.
void ValueNodes(GenerateTypeTreeTransfer& tree, ScriptingValueKind kind, const char* name, char* data,
                TransferMetaFlags metaFlags, bool single)
{
    switch (kind)
    {
        case kValueInt32:
            return Leaf<int32_t>(tree, name, "int", data, metaFlags);
        case kValueUInt32:
            return Leaf<uint32_t>(tree, name, "unsigned int", data, metaFlags);
        case kValueSingle:
            return Leaf<float>(tree, name, "float", data, metaFlags);
        case kValueInt64:
            return Leaf<int64_t>(tree, name, "SInt64", data, metaFlags);
        case kValueUInt64:
            return Leaf<uint64_t>(tree, name, "UInt64", data, metaFlags);
        case kValueDouble:
            return Leaf<double>(tree, name, "double", data, metaFlags);
        case kValueBoolean:
        case kValueByte:
            Leaf<uint8_t>(tree, name, "UInt8", data, metaFlags);
            break;
        case kValueSByte:
            Leaf<int8_t>(tree, name, "SInt8", data, metaFlags);
            break;
        case kValueInt16:
            Leaf<int16_t>(tree, name, "SInt16", data, metaFlags);
            break;
        case kValueUInt16:
        case kValueChar:
            Leaf<uint16_t>(tree, name, "UInt16", data, metaFlags);
            break;
        case kValueString:
            return StringNodes(tree, name, data, metaFlags);
        case kValueVector2:
            return Composite<float>(tree, name, "Vector2f", data, metaFlags | kMetaCompact, kXYZW, 2, "float");
        case kValueVector2Int:
            return Composite<int32_t>(tree, name, "int2_storage", data, metaFlags | kMetaCompact, kXYZW, 2, "int");
        case kValueVector3:
            return Composite<float>(tree, name, "Vector3f", data, metaFlags | kMetaCompact, kXYZW, 3, "float");
        case kValueVector3Int:
            return Composite<int32_t>(tree, name, "int3_storage", data, metaFlags | kMetaCompact, kXYZW, 3, "int");
        case kValueVector4:
            return Composite<float>(tree, name, "Vector4f", data, metaFlags | kMetaCompact, kXYZW, 4, "float");
        case kValueQuaternion:
            return Composite<float>(tree, name, "Quaternionf", data, metaFlags | kMetaCompact, kXYZW, 4, "float");
        case kValueColor:
            return Composite<float>(tree, name, "ColorRGBA", data, metaFlags | kMetaCompact, kRGBA, 4, "float");
        case kValueRectInt:
            return Composite<int32_t>(tree, name, "RectInt", data, metaFlags, kRect, 4, "int");
        case kValueRect:
            tree.BeginTransfer(name, "Rectf", data, metaFlags);
            tree.SetVersion(2);
            Components<float>(tree, kRect, 4, "float", data);
            return tree.EndTransfer();
        case kValueColor32:
            tree.BeginTransfer(name, "ColorRGBA", data, metaFlags);
            tree.SetVersion(2);
            Leaf<uint32_t>(tree, "rgba", "unsigned int", data, kMetaInternal);
            return tree.EndTransfer();
        case kValueLayerMask:
            tree.BeginTransfer(name, "BitField", data, metaFlags);
            tree.SetVersion(2);
            Leaf<uint32_t>(tree, "m_Bits", "unsigned int", data, kMetaBitField);
            return tree.EndTransfer();
        case kValueBounds:
        {
            const char* const parts[] = {"m_Center", "m_Extent"};
            return BoxNodes(tree, name, "AABB", parts, "Vector3f", "float", data, metaFlags);
        }
        case kValueBoundsInt:
        {
            const char* const parts[] = {"m_Position", "m_Size"};
            return BoxNodes(tree, name, "BoundsInt", parts, "int3_storage", "int", data, metaFlags);
        }
        case kValueMatrix4x4:
        {
            static const char* const kNames[16] = {"e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13",
                                                   "e20", "e21", "e22", "e23", "e30", "e31", "e32", "e33"};
            tree.BeginTransfer(name, "Matrix4x4f", data, metaFlags);
            // Row by row; memory holds the floats column by column.
            for (int i = 0; i < 16; ++i)
                Leaf<float>(tree, kNames[i], "float", At(data, size_t((i % 4) * 4 + i / 4) * 4));
            return tree.EndTransfer();
        }
        case kValuePropertyName:
            tree.BeginTransfer(name, "string", data, metaFlags);
            StringNodes(tree, "id", nullptr, kMetaNone);
            tree.Align();
            return tree.EndTransfer();
        case kValueSphericalHarmonicsL2:
            tree.BeginTransfer(name, "SphericalHarmonicsL2", data, metaFlags);
            for (int i = 0; i < 27; ++i)
            {
                char component[24];
                snprintf(component, sizeof(component), "sh[%2d]", i);
                Leaf<float>(tree, component, "float", At(data, size_t(i) * 4));
            }
            return tree.EndTransfer();
        case kValueHash128:
            tree.BeginTransfer(name, "Hash128", data, metaFlags);
            for (int i = 0; i < 16; ++i)
            {
                char component[24];
                snprintf(component, sizeof(component), "bytes[%d]", i);
                Leaf<uint8_t>(tree, component, "UInt8", At(data, size_t(i)));
            }
            return tree.EndTransfer();
        case kValueAnimationCurve:
            return NativeValueNodes<AnimationCurveTpl<float>>(tree, name, metaFlags);
        case kValueGradient:
            return NativeValueNodes<Gradient>(tree, name, metaFlags);
    }
    if (single)
        tree.Align();
}

bool IsSmallKind(ScriptingValueKind kind)
{
    return kind == kValueBoolean || kind == kValueByte || kind == kValueSByte || kind == kValueInt16 ||
           kind == kValueUInt16 || kind == kValueChar;
}

// "vector" > "Array" > "size", "data": the element's template, then the padding marks.
void VectorNodes(GenerateTypeTreeTransfer& tree, ScriptingValueKind kind, const char* name, char* data,
                 TransferMetaFlags metaFlags)
{
    tree.BeginTransfer(name, "vector", data, metaFlags);
    int count = 0;
    tree.BeginArrayTransfer("Array", "Array", count, kMetaNone);
    ValueNodes(tree, kind, "data", nullptr, kMetaNone, false);
    tree.EndArrayTransfer();
    tree.Align();
    tree.EndTransfer();
    if (IsSmallKind(kind))
        tree.Align();
}

template <ScriptingValueKind Kind, bool IsArray>
void Transfer_Blittable(const SerializationCommandArguments& args, RuntimeSerializationCommandInfo& info)
{
    const StaticTransferFieldInfo& field = args.staticInfo;
    if constexpr (IsArray)
        VectorNodes(TreeOf(info), Kind, field.name, FieldData(info, field.offset), field.metaFlags);
    else
        ValueNodes(TreeOf(info), Kind, field.name, FieldData(info, field.offset), field.metaFlags, true);
}

template <ScriptingValueKind Kind>
void Transfer_Blittable_FixedBufferField(const SerializationCommandArguments& args,
                                         RuntimeSerializationCommandInfo& info)
{
    VectorNodes(TreeOf(info), Kind, args.staticInfo.name, FieldData(info, args.staticInfo.offset),
                args.staticInfo.metaFlags);
}

template <bool IsArray>
void Transfer_String(const SerializationCommandArguments& args, RuntimeSerializationCommandInfo& info)
{
    GenerateTypeTreeTransfer& tree = TreeOf(info);
    const StaticTransferFieldInfo& field = args.staticInfo;
    if constexpr (!IsArray)
    {
        StringNodes(tree, field.name, FieldData(info, field.offset), field.metaFlags);
    }
    else
    {
        tree.BeginTransfer(field.name, "vector", FieldData(info, field.offset), field.metaFlags);
        int count = 0;
        tree.BeginArrayTransfer("Array", "Array", count, kMetaNone);
        StringNodes(tree, "data", nullptr, kMetaNone);
        tree.EndArrayTransfer();
        tree.Align();
        tree.EndTransfer();
    }
}

// "PPtr<$Class>" with the reference's two ids. The class name may be of any length.
void ReferenceNodes(GenerateTypeTreeTransfer& tree, const char* name, ScriptingClassPtr klass, char* data,
                    TransferMetaFlags metaFlags)
{
    core::string type("PPtr<$", kMemTempAlloc);
    type += klass != nullptr ? scripting_class_get_name(klass) : "";
    type += ">";
    tree.BeginTransfer(name, type.c_str(), data, metaFlags);
    Leaf<int32_t>(tree, "m_FileID", "int", nullptr, kMetaReferenceField);
    Leaf<int64_t>(tree, "m_PathID", "SInt64", nullptr, kMetaReferenceField);
    tree.EndTransfer();
}

// Engine objects and asset references: the element class names the reference's type.
template <bool IsArray>
void Transfer_Reference(const SerializationCommandArguments& args, RuntimeSerializationCommandInfo& info)
{
    GenerateTypeTreeTransfer& tree = TreeOf(info);
    const StaticTransferFieldInfo& field = args.staticInfo;
    char* data = FieldData(info, field.offset);
    if constexpr (!IsArray)
    {
        ReferenceNodes(tree, field.name, field.elementClass, data, field.metaFlags);
    }
    else
    {
        tree.BeginTransfer(field.name, "vector", data, field.metaFlags);
        int count = 0;
        tree.BeginArrayTransfer("Array", "Array", count, kMetaNone);
        ReferenceNodes(tree, "data", field.elementClass, nullptr, kMetaNone);
        tree.EndArrayTransfer();
        tree.EndTransfer();
    }
}

void Transfer_ManagedObjectSingle(const SerializationCommandArguments& args, RuntimeSerializationCommandInfo& info)
{
    GenerateTypeTreeTransfer& tree = TreeOf(info);
    const StaticTransferFieldInfo& field = args.staticInfo;
    char* data = field.isValueType ? FieldData(info, field.offset) : nullptr;
    const GeneralMonoObject target = GeneralMonoObjectToTransferFor(field, info);
    SerializationCommandProvider nested = TakeNestedCommands(*info.provider, field.nestedCommandCount);
    tree.BeginTransfer(field.name, field.typeName, data, field.metaFlags);
    ExecuteSerializationCommands(nested, *info.transfer, target);
    tree.EndTransfer();
}

void Transfer_ManagedObjectArray(const SerializationCommandArguments& args, RuntimeSerializationCommandInfo& info)
{
    GenerateTypeTreeTransfer& tree = TreeOf(info);
    const StaticTransferFieldInfo& field = args.staticInfo;
    SerializationCommandProvider nested = TakeNestedCommands(*info.provider, field.nestedCommandCount);
    const char* elementName =
        field.elementClass != nullptr ? scripting_class_get_name(field.elementClass) : "Generic Mono";
    tree.BeginTransfer(field.name, elementName, FieldData(info, field.offset), field.metaFlags);
    int count = 0;
    tree.BeginArrayTransfer("Array", "Array", count, kMetaNone);
    tree.BeginTransfer("data", elementName, nullptr, kMetaNone);
    ExecuteSerializationCommands(nested, *info.transfer, GeneralMonoObject(true, nullptr, field.elementClass, -1));
    tree.EndTransfer();
    tree.EndArrayTransfer();
    tree.EndTransfer();
}

void TransferField_LinearCollection(const SerializationCommandArguments& args, RuntimeSerializationCommandInfo& info)
{
    // The nodes do not depend on the collection: no list is made for a null field.
    ArrayInfo holder{ScriptingArrayPtr(), -1};
    RuntimeSerializationCommandInfo element = info;
    element.array = &holder;
    args.staticInfo.elementFunction(args, element);
}

// Neither callback runs while a tree is generated.
void InvokeMethod(const SerializationCommandArguments&, RuntimeSerializationCommandInfo&) {}

void ReferenceIdNodes(GenerateTypeTreeTransfer& tree, const char* name, const char* type, char* data,
                      TransferMetaFlags metaFlags)
{
    tree.BeginTransfer(name, type, data, metaFlags);
    tree.AddTypeFlags(TypeTreeNode::kFlagIsRef);
    Leaf<int64_t>(tree, "rid", "SInt64", nullptr);
    tree.EndTransfer();
}

template <bool IsArray>
void Transfer_ManagedObjectRef(const SerializationCommandArguments& args, RuntimeSerializationCommandInfo& info)
{
    GenerateTypeTreeTransfer& tree = TreeOf(info);
    ManagedReferencesTransferState* state = UseManagedReferencesState(tree, true);
    const StaticTransferFieldInfo& field = args.staticInfo;
    char* data = FieldData(info, field.offset);
    if constexpr (!IsArray)
    {
        ReferenceIdNodes(tree, field.name, "managedReference", data, field.metaFlags);
    }
    else
    {
        tree.BeginTransfer(field.name, field.typeName, data, field.metaFlags);
        tree.AddTypeFlags(TypeTreeNode::kFlagIsArrayOfRefs);
        int count = 0;
        tree.BeginArrayTransfer("Array", "Array", count, kMetaNone);
        ReferenceIdNodes(tree, "data", "managedRefArrayItem", nullptr, kMetaNone);
        tree.EndArrayTransfer();
        tree.EndTransfer();
        if (state != nullptr && state->GetObjectsToWrite().empty())
            state->RegisterReference(ScriptingObjectPtr());
    }
}

template <ScriptingValueKind Kind>
TransferFunctionScriptingTraits::CommandGroup TypeTreeGroup(bool fixedBuffer)
{
    return {nullptr,
            &Transfer_Blittable<Kind, false>,
            &Transfer_Blittable<Kind, true>,
            fixedBuffer ? &Transfer_Blittable_FixedBufferField<Kind> : nullptr,
            kMetaNone,
            false};
}

TransferFunctionScriptingTraits::CommandGroup TypeTreeGroupFor(ScriptingValueKind kind)
{
    switch (kind)
    {
        case kValueInt32:
            return TypeTreeGroup<kValueInt32>(true);
        case kValueBoolean:
            return TypeTreeGroup<kValueBoolean>(true);
        case kValueSingle:
            return TypeTreeGroup<kValueSingle>(true);
        case kValueVector3:
            return TypeTreeGroup<kValueVector3>(false);
        case kValueVector3Int:
            return TypeTreeGroup<kValueVector3Int>(false);
        case kValueVector2:
            return TypeTreeGroup<kValueVector2>(false);
        case kValueVector2Int:
            return TypeTreeGroup<kValueVector2Int>(false);
        case kValueQuaternion:
            return TypeTreeGroup<kValueQuaternion>(false);
        case kValueColor:
            return TypeTreeGroup<kValueColor>(false);
        case kValueBounds:
            return TypeTreeGroup<kValueBounds>(false);
        case kValueBoundsInt:
            return TypeTreeGroup<kValueBoundsInt>(false);
        case kValueByte:
            return TypeTreeGroup<kValueByte>(true);
        case kValueInt16:
            return TypeTreeGroup<kValueInt16>(true);
        case kValueInt64:
            return TypeTreeGroup<kValueInt64>(true);
        case kValueChar:
            return TypeTreeGroup<kValueChar>(true);
        case kValueVector4:
            return TypeTreeGroup<kValueVector4>(false);
        case kValueRect:
            return TypeTreeGroup<kValueRect>(false);
        case kValueRectInt:
            return TypeTreeGroup<kValueRectInt>(false);
        case kValueMatrix4x4:
            return TypeTreeGroup<kValueMatrix4x4>(false);
        case kValueColor32:
            return TypeTreeGroup<kValueColor32>(false);
        case kValueLayerMask:
            return TypeTreeGroup<kValueLayerMask>(false);
        case kValuePropertyName:
            return TypeTreeGroup<kValuePropertyName>(false);
        case kValueSphericalHarmonicsL2:
            return TypeTreeGroup<kValueSphericalHarmonicsL2>(false);
        case kValueHash128:
            return TypeTreeGroup<kValueHash128>(false);
        case kValueAnimationCurve:
            return TypeTreeGroup<kValueAnimationCurve>(false);
        case kValueGradient:
            return TypeTreeGroup<kValueGradient>(false);
        case kValueSByte:
            return TypeTreeGroup<kValueSByte>(true);
        case kValueUInt16:
            return TypeTreeGroup<kValueUInt16>(true);
        case kValueUInt32:
            return TypeTreeGroup<kValueUInt32>(true);
        case kValueUInt64:
            return TypeTreeGroup<kValueUInt64>(true);
        case kValueDouble:
            return TypeTreeGroup<kValueDouble>(true);
        case kValueString:
            return {nullptr, &Transfer_String<false>, &Transfer_String<true>, nullptr, kMetaNone, false};
    }
    return {};
}
} // namespace

void InitializeTransferFunctionScriptingTraitsForGenerateTypeTree(TransferFunctionScriptingTraits& traits)
{
    const VisitorCommandFunctions functions{&InvokeMethod,
                                            &TransferField_LinearCollection,
                                            {&Transfer_ManagedObjectSingle, &Transfer_ManagedObjectArray},
                                            {&Transfer_ManagedObjectRef<false>, &Transfer_ManagedObjectRef<true>},
                                            {&Transfer_Reference<false>, &Transfer_Reference<true>},
                                            {&Transfer_Reference<false>, &Transfer_Reference<true>}};
    FillScriptingTraits(traits, &TypeTreeGroupFor, functions);
}
