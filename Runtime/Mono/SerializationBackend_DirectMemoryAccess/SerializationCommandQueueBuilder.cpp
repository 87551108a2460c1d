#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCommandQueueBuilder.h"

#include <cstring>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/LinearCollectionField.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/MonoManager.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Utilities/FormatString.h"

namespace
{
enum TypeCode : int32_t
{
    kTypeCodeInt64 = 10,
    kTypeCodeUInt64 = 11,
    kTypeCodeValueType = 17,
    kTypeCodeClass = 18,
    kTypeCodeGenericInstance = 21,
    kTypeCodeObject = 28,
    kTypeCodeArray = 29,
};

constexpr int kFieldAccessMask = 0x0007;
constexpr int kFieldPublic = 6;
// Static, init-only, not-serialized.
constexpr int kFieldNotSerializedMask = 0xB0;
constexpr int kClassSerializable = 0x2000;
constexpr int32_t kMaxSerializationDepth = 10;
constexpr TransferMetaFlags kMetaFixedBuffer = TransferMetaFlags(0x8000000);
} // namespace

struct TransferField_Info
{
    ScriptingFieldPtr field;
    ScriptingClassPtr klass;
    ScriptingTypePtr type;
    int32_t typeCode;
    int fieldFlags;
    const char* name;
    TransferRequestSignature signature;
    TransferMetaFlags metaFlags;
    int32_t depth;
    const CoreScriptingClasses* coreClasses;
    const TransferField_Info* enclosing;
    ScriptingClassPtr elementClass;
    int32_t elementTypeCode;
};

namespace
{
bool DerivesFrom(ScriptingClassPtr klass, ScriptingClassPtr base)
{
    return klass != nullptr && base != nullptr && scripting_class_is_subclass_of(klass, base);
}

bool IsCollection(int32_t typeCode, ScriptingClassPtr klass)
{
    return typeCode == kTypeCodeArray || (klass != nullptr && Scripting::IsSystemCollectionsGenericList(klass));
}

const char* TypeNameOf(ScriptingClassPtr klass)
{
    return klass != nullptr ? scripting_class_get_name(klass) : "";
}

bool ShouldTraverseUpToParentClass(ScriptingClassPtr klass, const CoreScriptingClasses& core)
{
    if (klass == nullptr || klass == core.duviZaderadir || klass == core.scriptableObject || klass == core.object)
        return false;
    if (Scripting::IsSystemCollectionsGenericDictionary(klass))
        return false;
    return !DerivesFrom(klass, GetCommonScriptingClasses().delegate);
}

bool HasSerializeReference(ScriptingFieldPtr field, const CoreScriptingClasses& core)
{
    return core.serializeReference != nullptr && scripting_field_has_attribute(field, core.serializeReference);
}

bool IsFieldSerializedInEditor(const TransferField_Info& info, bool& decisive)
{
    const CoreScriptingClasses& core = *info.coreClasses;
    ScriptingClassPtr delegate = GetCommonScriptingClasses().delegate;
    decisive = true;
    if ((info.fieldFlags & kFieldNotSerializedMask) != 0)
        return false;
    if (info.klass != nullptr && Scripting::IsSystemCollectionsGenericDictionary(info.klass))
        return false;
    if (DerivesFrom(info.klass, delegate))
        return false;
    if (info.typeCode == kTypeCodeValueType || info.typeCode == kTypeCodeClass || info.typeCode == kTypeCodeArray)
    {
        if (DerivesFrom(scripting_type_get_class_or_element_class(info.type), delegate))
            return false;
    }
    const bool byReference = HasSerializeReference(info.field, core);
    if (info.typeCode == kTypeCodeClass && DerivesFrom(info.klass, scripting_field_get_parent(info.field)) &&
        !byReference && !DerivesFrom(info.klass, core.object))
        return false;
    if (info.klass != nullptr && scripting_class_has_failure(info.klass))
        return false;
    if (strchr(info.name, '.') != nullptr)
        return false;
    if ((info.fieldFlags & kFieldAccessMask) == kFieldPublic || byReference ||
        (core.serializeField != nullptr && scripting_field_has_attribute(info.field, core.serializeField)))
        return true;
    decisive = false;
    return false;
}

core::string GetFullFieldName(const TransferField_Info& info)
{
    ScriptingClassPtr declaring = scripting_field_get_parent(info.field);
    const char* nameSpace = scripting_class_get_namespace(declaring);
    if (nameSpace == nullptr || *nameSpace == '\0')
        return Format("%s.%s", scripting_class_get_name(declaring), info.name);
    return Format("%s::%s.%s", nameSpace, scripting_class_get_name(declaring), info.name);
}

core::string GetFieldNameForErrorMessage(const TransferField_Info& info)
{
    const char* typeName;
    if (info.enclosing == nullptr)
        typeName = TypeNameOf(scripting_field_get_parent(info.field));
    else if (IsCollection(info.enclosing->typeCode, info.enclosing->klass))
        typeName = TypeNameOf(info.enclosing->elementClass);
    else
        typeName = TypeNameOf(info.enclosing->klass);
    return Format("%s.%s", typeName, info.name);
}

void ReportDepthLimit(const TransferField_Info& info)
{
    core::string hierarchy(kMemTempAlloc);
    int number = kMaxSerializationDepth + 1;
    for (const TransferField_Info* level = &info; level != nullptr; level = level->enclosing)
        hierarchy += Format("%i: %s\n", number--, GetFullFieldName(*level).c_str());
    const core::string message =
        Format("Serialization depth limit %i exceeded at '%s'. There may be an object composition cycle in one or "
               "more of your serialized classes.\n\nSerialization hierarchy:\n%s",
               kMaxSerializationDepth, GetFullFieldName(info).c_str(), hierarchy.c_str());
    int32_t instanceID = 0;
    if (CurrentThreadIsMainThread())
    {
        if (ScriptingManager* manager = GetScriptingManager())
        {
            if (MonoScript* script =
                    manager->GetMonoScriptManager().FindRuntimeScript(scripting_field_get_parent(info.field)))
                instanceID = script->GetInstanceID();
        }
    }
    DebugStringToFile(message.c_str(), __FILE__, __LINE__, -1, kLogModeWarning, instanceID);
}

bool ShouldTransferField(SerializationCommandQueueBuilder& builder, TransferField_Info& info)
{
    info.metaFlags = kMetaNone;
    bool decisive = true;
    const bool serialized = IsFieldSerializedInEditor(info, decisive);
    if (!serialized && decisive)
        return false;
    if (info.depth <= kMaxSerializationDepth)
        return serialized;
    if (info.typeCode == kTypeCodeClass || info.typeCode == kTypeCodeGenericInstance ||
        info.typeCode == kTypeCodeArray ||
        (info.klass != nullptr && Scripting::IsSystemCollectionsGenericList(info.klass)))
    {
        if (!builder.depthLimitReported)
        {
            ReportDepthLimit(info);
            builder.depthLimitReported = true;
        }
        return false;
    }
    return serialized;
}

bool InitializeTransferFieldFromScriptingField(TransferField_Info& info, const TransferField_Info* enclosing,
                                               ScriptingFieldPtr field, const BuildSerializationCommandQueueArgs& args,
                                               SerializationCommandQueueBuilder& builder)
{
    info = {};
    info.field = field;
    info.type = scripting_field_get_type(field);
    info.typeCode = scripting_type_get_type(info.type);
    info.klass = scripting_class_from_type(info.type);
    info.fieldFlags = scripting_field_get_flags(field);
    info.name = scripting_field_get_name(field);
    info.signature = args.signature;
    info.depth = args.depth;
    info.coreClasses = args.coreClasses;
    info.enclosing = enclosing;
    return ShouldTransferField(builder, info);
}
} // namespace

bool CanTransferTypeAsNestedObject(ScriptingClassPtr klass, NestedObjectConstraint constraint)
{
    if (klass == nullptr)
        return false;
    if ((scripting_class_get_flags(klass) & kClassSerializable) == 0)
        return constraint == kTransferByReference && scripting_class_is_interface(klass);
    if (constraint == kTransferByValue && (scripting_class_is_abstract(klass) || scripting_class_is_interface(klass)))
        return false;
    if (klass == GetCommonScriptingClasses().systemObject)
        return constraint == kTransferByReference;
    ScriptingImagePtr image = scripting_class_get_image(klass);
    if (image == scripting_get_corlib())
        return false;
    MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr && manager->GetAssemblyIndexFromImage(image) != -1;
}

namespace
{
const TransferFunctionScriptingTraits::CommandGroup*
SerializationCommandGroupFor(const TransferFunctionScriptingTraits& traits, ScriptingClassPtr klass,
                             ScriptingFieldPtr field, int32_t typeCode, const CoreScriptingClasses& core)
{
    if (klass != nullptr && scripting_class_is_enum(klass))
    {
        ScriptingTypePtr underlying = scripting_class_enum_basetype(klass);
        const int32_t underlyingCode = scripting_type_get_type(underlying);
        if (underlyingCode == kTypeCodeInt64 || underlyingCode == kTypeCodeUInt64)
        {
            ErrorString(Scripting::ErrorMessageForUnsupportedEnumField(field).c_str());
            return nullptr;
        }
        klass = scripting_class_from_type(underlying);
    }
    if (const TransferFunctionScriptingTraits::CommandGroup* group = traits.FindGroup(klass))
        return group;
    if ((typeCode == kTypeCodeClass || typeCode == kTypeCodeGenericInstance) && DerivesFrom(klass, core.object))
        return &traits.engineObject;
    return nullptr;
}

bool IsLazyLoadReference(ScriptingClassPtr klass, int32_t typeCode)
{
    return typeCode == kTypeCodeGenericInstance && klass != nullptr &&
           strcmp(scripting_class_get_namespace(klass), "OxlenEngine") == 0 &&
           strcmp(scripting_class_get_name(klass), "LazyLoadReference`1") == 0;
}

SerializationCommand FieldCommand(const TransferField_Info& info, SerializationCommandFunction function,
                                  TransferMetaFlags metaFlags)
{
    SerializationCommand command{};
    command.type = kSerializationCommandTransferField;
    command.function = function;
    command.arguments.declaringClass = scripting_field_get_parent(info.field);
    command.arguments.staticInfo.SetField(info.field);
    command.arguments.staticInfo.elementClass = info.klass;
    command.arguments.staticInfo.elementTypeCode = info.typeCode;
    command.arguments.staticInfo.metaFlags = info.metaFlags | metaFlags;
    return command;
}

void LogSerializeReferenceOnValueType(const TransferField_Info& info, int32_t typeCode, ScriptingClassPtr klass,
                                      bool collection)
{
    if (info.signature.transferType != kTransferTypeGenerateTypeTree)
        return;
    const core::string field = GetFieldNameForErrorMessage(info);
    const char* what = collection ? "is a collection of type" : "is of type";
    if (typeCode == kTypeCodeValueType)
        ErrorStringMsg("The field %s has the [SerializeReference] attribute applied, but %s %s, which is a value type. "
                       "By definition, value types cannot be serialized by reference.",
                       field.c_str(), what, TypeNameOf(klass));
    else
        ErrorStringMsg("The field %s has the [SerializeReference] attribute applied, but %s %s, which is a generic "
                       "instance type. This is not supported. You must create a non-generic subclass of your generic "
                       "instance type and use that as the field type instead.",
                       field.c_str(), what, TypeNameOf(klass));
}

// The nested class's list into a fresh builder; false when nothing is to be emitted.
bool BuildNested(const BuildSerializationCommandQueueArgs& args, SerializationCommandQueueBuilder& builder,
                 ScriptingClassPtr klass, const TransferField_Info& enclosing, SerializationCommandQueueBuilder& nested)
{
    BuildSerializationCommandQueueArgs nestedArgs = args;
    nestedArgs.klass = klass;
    nestedArgs.depth = args.depth + 1;
    nested.depthLimitReported = builder.depthLimitReported;
    BuildSerializationCommandQueueFor(nestedArgs, nested, false, &enclosing);
    builder.depthLimitReported |= nested.depthLimitReported;
    return !(args.signature.referencesOnly && nested.commands.empty());
}

void EmitCollection(const BuildSerializationCommandQueueArgs& args, TransferField_Info& info,
                    SerializationCommandQueueBuilder& builder)
{
    const TransferFunctionScriptingTraits& traits = *args.traits;
    const LinearCollectionField collection(GeneralMonoObject(true, nullptr, nullptr, -1), info.field);
    TransferField_Info element = info;
    element.depth = info.depth + 1;
    element.elementClass = collection.GetElementClass();
    element.elementTypeCode =
        element.elementClass != nullptr ? scripting_type_get_type(scripting_class_get_type(element.elementClass)) : 0;
    const int32_t elementCode = element.elementTypeCode;
    ScriptingClassPtr elementClass = element.elementClass;

    auto collectionCommand = [&](SerializationCommandFunction elementFunction, TransferMetaFlags metaFlags)
    {
        SerializationCommand command = FieldCommand(info, traits.linearCollection, metaFlags);
        command.arguments.staticInfo.elementClass = elementClass;
        command.arguments.staticInfo.elementTypeCode = elementCode;
        command.arguments.staticInfo.elementFunction = elementFunction;
        return command;
    };

    const TransferFunctionScriptingTraits::CommandGroup* group =
        SerializationCommandGroupFor(traits, elementClass, info.field, elementCode, *args.coreClasses);
    if (group != nullptr && group->array != nullptr)
    {
        if (!args.signature.referencesOnly || group->references)
            builder.commands.push_back(collectionCommand(group->array, group->metaFlags));
        return;
    }
    if (elementCode != kTypeCodeValueType && elementCode != kTypeCodeClass && elementCode != kTypeCodeGenericInstance &&
        elementCode != kTypeCodeObject)
        return;
    if (HasSerializeReference(info.field, *args.coreClasses))
    {
        if (!CanTransferTypeAsNestedObject(elementClass, kTransferByReference))
            return;
        if (elementCode == kTypeCodeClass || elementCode == kTypeCodeObject)
        {
            SerializationCommand command = collectionCommand(traits.managedReference.array, kMetaNone);
            command.arguments.staticInfo.byReference = true;
            command.arguments.staticInfo.elementClassName = TypeNameOf(elementClass);
            builder.commands.push_back(command);
        }
        else
        {
            LogSerializeReferenceOnValueType(info, elementCode, elementClass, true);
        }
        return;
    }
    if (!CanTransferTypeAsNestedObject(elementClass, kTransferByValue))
        return;
    SerializationCommandQueueBuilder nested;
    if (!BuildNested(args, builder, elementClass, element, nested))
        return;
    SerializationCommand command = collectionCommand(traits.managedObject.array, kMetaNone);
    command.arguments.staticInfo.elementClassName = TypeNameOf(elementClass);
    command.arguments.staticInfo.nestedCommandCount = int32_t(nested.commands.size());
    builder.commands.push_back(command);
    builder.Add(nested.commands);
}

void EmitSerializationCommandsForField(const BuildSerializationCommandQueueArgs& args, TransferField_Info& info,
                                       SerializationCommandQueueBuilder& builder)
{
    const TransferFunctionScriptingTraits& traits = *args.traits;
    const CoreScriptingClasses& core = *args.coreClasses;
    if (IsCollection(info.typeCode, info.klass))
    {
        EmitCollection(args, info, builder);
        return;
    }
    ScriptingClassPtr fixedBuffer = GetCommonScriptingClasses().fixedBufferAttribute;
    if (info.typeCode == kTypeCodeValueType && info.enclosing != nullptr && fixedBuffer != nullptr &&
        scripting_field_has_attribute(info.field, fixedBuffer))
    {
        ScriptingFieldPtr elementField = scripting_class_get_field_from_name(info.klass, "FixedElementField");
        ScriptingClassPtr elementClass =
            elementField != nullptr ? scripting_class_from_type(scripting_field_get_type(elementField)) : nullptr;
        const TransferFunctionScriptingTraits::CommandGroup* group = traits.FindGroup(elementClass);
        if (group != nullptr && group->fixedBuffer != nullptr)
            builder.commands.push_back(FieldCommand(info, group->fixedBuffer, group->metaFlags | kMetaFixedBuffer));
        return;
    }
    if (IsLazyLoadReference(info.klass, info.typeCode))
    {
        builder.commands.push_back(
            FieldCommand(info, traits.assetReference.singleValue, traits.assetReference.metaFlags | kMetaFixedBuffer));
        return;
    }
    if (const TransferFunctionScriptingTraits::CommandGroup* group =
            SerializationCommandGroupFor(traits, info.klass, info.field, info.typeCode, core))
    {
        info.metaFlags = info.metaFlags | group->metaFlags;
        if (group->singleValue != nullptr)
        {
            if (!args.signature.referencesOnly || group->references)
                builder.commands.push_back(FieldCommand(info, group->singleValue, kMetaNone));
            return;
        }
    }
    if (info.typeCode != kTypeCodeValueType && info.typeCode != kTypeCodeClass &&
        info.typeCode != kTypeCodeGenericInstance && info.typeCode != kTypeCodeObject)
        return;
    if (HasSerializeReference(info.field, core))
    {
        if (info.typeCode == kTypeCodeClass || info.typeCode == kTypeCodeObject)
        {
            SerializationCommand command = FieldCommand(info, traits.managedReference.singleValue, kMetaNone);
            command.arguments.staticInfo.byReference = true;
            builder.commands.push_back(command);
        }
        else
        {
            LogSerializeReferenceOnValueType(info, info.typeCode, info.klass, false);
        }
        return;
    }
    if (!CanTransferTypeAsNestedObject(info.klass, kTransferByValue))
        return;
    SerializationCommandQueueBuilder nested;
    if (!BuildNested(args, builder, info.klass, info, nested))
        return;
    SerializationCommand command = FieldCommand(info, traits.managedObject.singleValue, kMetaNone);
    command.arguments.staticInfo.nestedCommandCount = int32_t(nested.commands.size());
    builder.commands.push_back(command);
    builder.Add(nested.commands);
}

void EmitInvokeInterfaceMethodCommandIfRequired(ScriptingMethodPtr method, ScriptingClassPtr interfaceClass,
                                                ScriptingClassPtr klass, SerializationCommandQueueBuilder& builder,
                                                const TransferFunctionScriptingTraits& traits,
                                                bool afterDeserialization, bool beforeSerialization,
                                                SerializationCommandType type)
{
    if (method == nullptr || interfaceClass == nullptr || !scripting_class_is_subclass_of(klass, interfaceClass) ||
        scripting_class_is_interface(klass) || scripting_class_is_abstract(klass))
        return;
    // Only to ask the runtime for the class's implementation; left to the collector.
    ScriptingObjectPtr probe = scripting_object_new(klass);
    ScriptingMethodPtr implementation = probe ? scripting_object_get_virtual_method(probe, method) : nullptr;
    if (implementation == nullptr)
        return;
    SerializationCommand command{};
    command.type = type;
    command.function = traits.invoke;
    command.arguments.declaringClass = klass;
    command.arguments.method = implementation;
    command.arguments.beforeSerialization = beforeSerialization;
    command.arguments.afterDeserialization = afterDeserialization;
    builder.commands.push_back(command);
}
} // namespace

void StaticTransferFieldInfo::SetField(ScriptingFieldPtr scriptingField)
{
    field = scriptingField;
    name = scripting_field_get_name(scriptingField);
    ScriptingTypePtr type = scripting_field_get_type(scriptingField);
    klass = scripting_class_from_type(type);
    typeCode = scripting_type_get_type(type);
    offset = int32_t(scripting_field_get_offset(scriptingField));
    typeName = TypeNameOf(klass);
    isValueType = klass != nullptr && scripting_class_is_valuetype(klass);
    byReference = false;
}

void BuildSerializationCommandQueueFor(const BuildSerializationCommandQueueArgs& args,
                                       SerializationCommandQueueBuilder& builder, bool basePass,
                                       const TransferField_Info* enclosing)
{
    const CoreScriptingClasses& core = *args.coreClasses;
    const TransferFunctionScriptingTraits& traits = *args.traits;
    if (!basePass)
        EmitInvokeInterfaceMethodCommandIfRequired(core.iSerializationCallbackReceiverOnBeforeSerialize,
                                                   core.iSerializationCallbackReceiver, args.klass, builder, traits,
                                                   false, true, kSerializationCommandBeforeSerialization);
    ScriptingClassPtr parent = scripting_class_get_parent(args.klass);
    if (ShouldTraverseUpToParentClass(parent, core))
    {
        BuildSerializationCommandQueueArgs parentArgs = args;
        parentArgs.klass = parent;
        BuildSerializationCommandQueueFor(parentArgs, builder, true, nullptr);
    }
    std::vector<ScriptingFieldPtr> fields;
    scripting_class_get_fields(args.klass, fields);
    for (ScriptingFieldPtr field : fields)
    {
        TransferField_Info info;
        if (InitializeTransferFieldFromScriptingField(info, basePass ? nullptr : enclosing, field, args, builder))
            EmitSerializationCommandsForField(args, info, builder);
    }
    if (!basePass && (args.signature.transferType != kTransferTypeRemapPPtr || args.signature.referencesOnly))
        EmitInvokeInterfaceMethodCommandIfRequired(core.iSerializationCallbackReceiverOnAfterDeserialize,
                                                   core.iSerializationCallbackReceiver, args.klass, builder, traits,
                                                   true, false, kSerializationCommandAfterDeserialization);
}
