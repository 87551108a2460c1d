// The built-in core library, "mscorlib.dll": the classes the runtime itself needs and the few
// that the engine relies on by layout (strings, arrays, type and reflection objects, exceptions,
// threads, the generic list, streams).
#include <cstring>

#include "Platform/Natrun/NatrunExports.h"
#include "Platform/Natrun/NatrunRuntime.h"

namespace natrun
{
namespace
{
constexpr uint32_t kPublic = kNatrunTypeAttributePublic;
constexpr uint32_t kPublicAbstract = kNatrunTypeAttributePublic | kNatrunTypeAttributeAbstract;
constexpr uint32_t kPublicSealed = kNatrunTypeAttributePublic | kNatrunTypeAttributeSealed;
constexpr uint32_t kPrivateField = kNatrunFieldAttributePrivate;
constexpr uint32_t kPublicMethod = kNatrunMethodAttributePublic;

NatrunObject* EmptyConstructor(const NatrunMethod*, void*, void**)
{
    return nullptr;
}

NatrunObject* ExceptionMessage(const NatrunMethod*, void* self, void**)
{
    return static_cast<NatrunException*>(self)->message;
}

NatrunObject* ExceptionStackTrace(const NatrunMethod*, void* self, void**)
{
    return static_cast<NatrunException*>(self)->stackTrace;
}

NatrunObject* ListCount(const NatrunMethod*, void* self, void**)
{
    return natrun_value_box(State().classes.int32, &static_cast<NatrunList*>(self)->size);
}

void AddConstructor(NatrunClass* klass)
{
    AddMethod(klass, ".ctor", EmptyConstructor, kPublicMethod, nullptr, 0, nullptr, nullptr);
}

NatrunClass* AddException(NatrunImage* image, const char* name, NatrunClass* parent)
{
    NatrunClass* klass = CreateClass(image, "System", name, parent, kPublic | kNatrunTypeAttributeSerializable);
    AddConstructor(klass);
    return klass;
}

void CreatePrimitives(NatrunImage* image, CorlibClasses& classes)
{
    struct Primitive
    {
        NatrunClass** slot;
        const char* name;
        int code;
        uint32_t size;
    };
    const Primitive primitives[] = {
        {&classes.voidClass, "Void", kNatrunTypeVoid, 0},
        {&classes.boolean, "Boolean", kNatrunTypeBoolean, 1},
        {&classes.charClass, "Char", kNatrunTypeChar, 2},
        {&classes.sbyte, "SByte", kNatrunTypeI1, 1},
        {&classes.byte, "Byte", kNatrunTypeU1, 1},
        {&classes.int16, "Int16", kNatrunTypeI2, 2},
        {&classes.uint16, "UInt16", kNatrunTypeU2, 2},
        {&classes.int32, "Int32", kNatrunTypeI4, 4},
        {&classes.uint32, "UInt32", kNatrunTypeU4, 4},
        {&classes.int64, "Int64", kNatrunTypeI8, 8},
        {&classes.uint64, "UInt64", kNatrunTypeU8, 8},
        {&classes.single, "Single", kNatrunTypeR4, 4},
        {&classes.doubleClass, "Double", kNatrunTypeR8, 8},
        {&classes.intPtr, "IntPtr", kNatrunTypeIntPtr, 8},
        {&classes.uintPtr, "UIntPtr", kNatrunTypeUIntPtr, 8},
    };
    for (const Primitive& primitive : primitives)
        *primitive.slot = CreateValueType(image, "System", primitive.name, primitive.code, primitive.size);
    classes.voidClass->alignment = 1;
    classes.voidClass->layoutClosed = true;
}

void CreateReflection(NatrunImage* image, CorlibClasses& classes)
{
    const NatrunType* intPtr = &classes.intPtr->byValue;
    NatrunClass* type = CreateClass(image, "System", "Type", classes.object, kPublicAbstract);
    classes.runtimeType = CreateClass(image, "System", "RuntimeType", type, kPublicSealed);
    AddField(classes.runtimeType, "_impl", intPtr, kPrivateField);
    NatrunClass* memberInfo = CreateClass(image, "System.Reflection", "MemberInfo", classes.object, kPublicAbstract);
    NatrunClass* fieldInfo = CreateClass(image, "System.Reflection", "FieldInfo", memberInfo, kPublicAbstract);
    classes.fieldInfo = CreateClass(image, "System.Reflection", "RuntimeFieldInfo", fieldInfo, kPublic);
    AddField(classes.fieldInfo, "klass", intPtr, kPrivateField);
    AddField(classes.fieldInfo, "fhandle", intPtr, kPrivateField);
    NatrunClass* methodBase = CreateClass(image, "System.Reflection", "MethodBase", memberInfo, kPublicAbstract);
    NatrunClass* methodInfo = CreateClass(image, "System.Reflection", "MethodInfo", methodBase, kPublicAbstract);
    classes.methodInfo = CreateClass(image, "System.Reflection", "RuntimeMethodInfo", methodInfo, kPublic);
    AddField(classes.methodInfo, "reftype", intPtr, kPrivateField);
    AddField(classes.methodInfo, "mhandle", intPtr, kPrivateField);
}

void CreateExceptions(NatrunImage* image, CorlibClasses& classes)
{
    NatrunClass* exception = AddException(image, "Exception", classes.object);
    classes.exception = exception;
    AddField(exception, "_message", &classes.string->byValue, kPrivateField);
    AddField(exception, "_innerException", &exception->byValue, kPrivateField);
    AddField(exception, "_stackTraceString", &classes.string->byValue, kPrivateField);
    AddField(exception, "_paramName", &classes.string->byValue, kPrivateField);
    AddField(exception, "_nativeFrames", &ArrayClass(classes.intPtr, 1)->byValue, kPrivateField);
    AddMethod(exception, "get_Message", ExceptionMessage, kPublicMethod | kNatrunMethodAttributeVirtual,
              &classes.string->byValue, 0, nullptr, nullptr);
    AddMethod(exception, "get_StackTrace", ExceptionStackTrace, kPublicMethod | kNatrunMethodAttributeVirtual,
              &classes.string->byValue, 0, nullptr, nullptr);
    NatrunClass* system = AddException(image, "SystemException", exception);
    classes.argumentException = AddException(image, "ArgumentException", system);
    classes.argumentNullException = AddException(image, "ArgumentNullException", classes.argumentException);
    AddException(image, "ArgumentOutOfRangeException", classes.argumentException);
    const char* const systemExceptions[] = {
        "NullReferenceException", "InvalidOperationException", "InvalidCastException",    "IndexOutOfRangeException",
        "MissingMethodException", "NotSupportedException",     "NotImplementedException", "OutOfMemoryException"};
    for (const char* name : systemExceptions)
        AddException(image, name, system);
}

void CreateList(NatrunImage* image, CorlibClasses& classes)
{
    NatrunClass* list = CreateClass(image, "System.Collections.Generic", "List`1", classes.object, kPublic);
    list->genericParameterCount = 1;
    NatrunClass* parameter = CreateClass(image, "", "T", nullptr, kPublic);
    parameter->byValue.code = kNatrunTypeVar;
    parameter->byValue.genericParameter = 0;
    parameter->thisArgument = parameter->byValue;
    AddField(list, "_items", &ArrayClass(parameter, 1)->byValue, kPrivateField);
    AddField(list, "_size", &classes.int32->byValue, kPrivateField);
    AddField(list, "_version", &classes.int32->byValue, kPrivateField);
    AddConstructor(list);
    AddMethod(list, "get_Count", ListCount, kPublicMethod, &classes.int32->byValue, 0, nullptr, nullptr);
    classes.list = list;
}
} // namespace

void CreateCorlib(Runtime& runtime)
{
    NatrunImage* image = CreateImage("mscorlib", "mscorlib.dll");
    if (image == nullptr)
        return;
    runtime.corlib = image;
    CorlibClasses& classes = runtime.classes;
    classes.object = CreateClass(image, "System", "Object", nullptr, kPublic | kNatrunTypeAttributeSerializable);
    classes.object->byValue.code = kNatrunTypeObject;
    classes.object->thisArgument = classes.object->byValue;
    classes.valueType = CreateClass(image, "System", "ValueType", classes.object, kPublicAbstract);
    // System.Enum is the base of value types without being one itself.
    classes.enumClass = CreateClass(image, "System", "Enum", classes.valueType, kPublicAbstract);
    classes.enumClass->valueType = false;
    classes.enumClass->instanceSize = kNatrunObjectHeaderSize;
    classes.enumClass->byValue.code = kNatrunTypeClass;
    classes.enumClass->thisArgument = classes.enumClass->byValue;
    CreatePrimitives(image, classes);
    // Methods need System.Void as their default return type.
    AddConstructor(classes.object);
    classes.string = CreateClass(image, "System", "String", classes.object, kPublicSealed);
    classes.string->byValue.code = kNatrunTypeString;
    classes.string->thisArgument = classes.string->byValue;
    classes.string->layoutClosed = true;
    classes.array = CreateClass(image, "System", "Array", classes.object, kPublicAbstract);
    classes.attribute = CreateClass(image, "System", "Attribute", classes.object, kPublicAbstract);
    AddConstructor(classes.attribute);
    CreateReflection(image, classes);
    classes.thread = CreateClass(image, "System.Threading", "Thread", classes.object, kPublicSealed);
    AddField(classes.thread, "_state", &classes.intPtr->byValue, kPrivateField);
    AddField(classes.thread, "_managedId", &classes.int64->byValue, kPrivateField);
    CreateExceptions(image, classes);
    CreateList(image, classes);
    CreateCorlibCommonTypes(image, classes);
    CreateCorlibStreams(image, classes);
}
} // namespace natrun
