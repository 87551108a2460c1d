// Making metadata: images, classes with their field layout, methods, array classes and inflated
// generic classes. Callers hold the runtime's mutex or run before other threads use the runtime.
#include <cstdio>
#include <cstring>

#include "Platform/Natrun/NatrunRuntime.h"

namespace natrun
{
namespace
{
uint32_t AlignUp(uint32_t value, uint32_t alignment)
{
    return (value + alignment - 1) / alignment * alignment;
}

void InitializeClassTypes(NatrunClass* klass, int code)
{
    klass->byValue.code = code;
    klass->byValue.klass = klass;
    klass->thisArgument = klass->byValue;
    klass->thisArgument.byRef = klass->valueType;
}

// Layout of a new class: it starts where its parent ends.
void InheritLayout(NatrunClass* klass, NatrunClass* parent)
{
    if (parent == nullptr)
        return;
    parent->layoutClosed = true;
    klass->instanceSize = parent->instanceSize;
    klass->alignment = parent->alignment;
    klass->hasReferences = parent->hasReferences;
    klass->blittable = parent->blittable;
}

// The type with generic parameter types replaced by the inflated class's arguments.
const NatrunType* Substitute(const NatrunType* type, NatrunClass* const* arguments, int count)
{
    if (type == nullptr)
        return nullptr;
    if (type->code == kNatrunTypeVar && type->genericParameter >= 0 && type->genericParameter < count)
        return &arguments[type->genericParameter]->byValue;
    if (type->code == kNatrunTypeSzArray && type->klass != nullptr && type->klass->elementClass != nullptr &&
        type->klass->elementClass->byValue.code == kNatrunTypeVar)
    {
        const NatrunType* element = Substitute(&type->klass->elementClass->byValue, arguments, count);
        return &ArrayClass(element->klass, 1)->byValue;
    }
    return type;
}
} // namespace

NatrunImage* CreateImage(const char* name, const char* fileName)
{
    Runtime& runtime = State();
    NatrunImage* image = New<NatrunImage>();
    if (image == nullptr)
        return nullptr;
    image->name = name;
    image->fileName = fileName != nullptr ? fileName : name;
    image->assembly.image = image;
    runtime.images.push_back(image);
    runtime.domain.assemblies.push_back(&image->assembly);
    return image;
}

NatrunType* CreateType()
{
    NatrunType* type = New<NatrunType>();
    if (type != nullptr)
        State().types.push_back(type);
    return type;
}

NatrunClass* CreateClass(NatrunImage* image, const char* nameSpace, const char* name, NatrunClass* parent,
                         uint32_t flags)
{
    Runtime& runtime = State();
    NatrunClass* klass = New<NatrunClass>();
    if (klass == nullptr)
        return nullptr;
    klass->name = name;
    klass->nameSpace = nameSpace != nullptr ? nameSpace : "";
    klass->image = image;
    klass->parent = parent;
    klass->flags = flags;
    klass->token = runtime.nextToken++;
    const CorlibClasses& corlib = runtime.classes;
    klass->valueType = parent != nullptr && (parent == corlib.valueType || parent == corlib.enumClass) &&
                       klass != corlib.enumClass;
    klass->isEnum = parent != nullptr && parent == corlib.enumClass;
    InheritLayout(klass, parent);
    if (klass->valueType)
    {
        klass->instanceSize = kNatrunObjectHeaderSize;
        klass->alignment = 1;
    }
    InitializeClassTypes(klass, klass->valueType ? kNatrunTypeValueType : kNatrunTypeClass);
    if (image != nullptr)
        image->classes.push_back(klass);
    return klass;
}

NatrunClass* CreateValueType(NatrunImage* image, const char* nameSpace, const char* name, int code, uint32_t size)
{
    NatrunClass* klass = CreateClass(image, nameSpace, name, State().classes.valueType,
                                     kNatrunTypeAttributePublic | kNatrunTypeAttributeSealed);
    if (klass == nullptr)
        return nullptr;
    klass->instanceSize = static_cast<int32_t>(kNatrunObjectHeaderSize + size);
    klass->alignment = size;
    InitializeClassTypes(klass, code);
    return klass;
}

bool IsReferenceType(const NatrunType* type)
{
    if (type == nullptr || type->byRef)
        return false;
    switch (type->code)
    {
        case kNatrunTypeString:
        case kNatrunTypeClass:
        case kNatrunTypeObject:
        case kNatrunTypeSzArray:
        case kNatrunTypeArray:
            return true;
        case kNatrunTypeGenericInst:
            return type->klass != nullptr && !type->klass->valueType;
        default:
            return false;
    }
}

uint32_t ValueSizeOf(const NatrunType* type, uint32_t* alignment)
{
    uint32_t size = sizeof(void*);
    if (!type->byRef && !IsReferenceType(type) && type->code != kNatrunTypePointer)
    {
        switch (type->code)
        {
            case kNatrunTypeBoolean:
            case kNatrunTypeI1:
            case kNatrunTypeU1:
                size = 1;
                break;
            case kNatrunTypeChar:
            case kNatrunTypeI2:
            case kNatrunTypeU2:
                size = 2;
                break;
            case kNatrunTypeI4:
            case kNatrunTypeU4:
            case kNatrunTypeR4:
                size = 4;
                break;
            case kNatrunTypeI8:
            case kNatrunTypeU8:
            case kNatrunTypeR8:
                size = 8;
                break;
            case kNatrunTypeValueType:
                if (type->klass != nullptr)
                {
                    if (alignment != nullptr)
                        *alignment = type->klass->alignment;
                    return static_cast<uint32_t>(type->klass->instanceSize - kNatrunObjectHeaderSize);
                }
                break;
            default:
                break;
        }
    }
    if (alignment != nullptr)
        *alignment = size;
    return size;
}

NatrunClassField* AddField(NatrunClass* klass, const char* name, const NatrunType* type, uint32_t flags)
{
    if (klass == nullptr || name == nullptr || type == nullptr)
        return nullptr;
    const bool isStatic = (flags & kNatrunFieldAttributeStatic) != 0;
    if ((!isStatic && klass->layoutClosed) || (isStatic && klass->staticData != nullptr))
    {
        fprintf(stderr, "natrun: field %s added to class %s after its layout was fixed\n", name, klass->name.c_str());
        return nullptr;
    }
    NatrunClassField* field = New<NatrunClassField>();
    if (field == nullptr)
        return nullptr;
    field->name = name;
    field->parent = klass;
    field->type = type;
    field->flags = flags;
    uint32_t alignment = 1;
    const uint32_t size = ValueSizeOf(type, &alignment);
    if (alignment == 0)
        alignment = 1;
    const bool holdsReference = IsReferenceType(type) || (type->code == kNatrunTypeValueType && type->klass != nullptr &&
                                                          type->klass->hasReferences);
    if ((flags & kNatrunFieldAttributeLiteral) != 0)
    {
        // A constant occupies no storage.
    }
    else if (isStatic)
    {
        field->offset = AlignUp(klass->staticSize, alignment);
        klass->staticSize = static_cast<uint32_t>(field->offset + size);
    }
    else
    {
        field->offset = AlignUp(static_cast<uint32_t>(klass->instanceSize), alignment);
        klass->instanceSize = static_cast<int32_t>(AlignUp(static_cast<uint32_t>(field->offset + size), 1));
        if (alignment > klass->alignment)
            klass->alignment = alignment;
        if (holdsReference)
        {
            klass->hasReferences = true;
            klass->blittable = false;
        }
    }
    klass->fields.push_back(field);
    return field;
}

NatrunMethod* AddMethod(NatrunClass* klass, const char* name, NatrunMethodBody body, uint32_t flags,
                        const NatrunType* returnType, int parameterCount, const NatrunType* const* parameters,
                        const char* const* parameterNames)
{
    if (klass == nullptr || name == nullptr || parameterCount < 0 || (parameterCount > 0 && parameters == nullptr))
        return nullptr;
    NatrunMethod* method = New<NatrunMethod>();
    if (method == nullptr)
        return nullptr;
    method->name = name;
    method->klass = klass;
    method->flags = flags;
    method->returnType = returnType != nullptr ? returnType : &State().classes.voidClass->byValue;
    method->body = body;
    method->token = 0x06000000u | static_cast<uint32_t>(klass->methods.size() + 1);
    for (int i = 0; i < parameterCount; ++i)
    {
        method->parameters.push_back(parameters[i]);
        method->parameterNames.push_back(String(parameterNames != nullptr && parameterNames[i] != nullptr
                                                    ? parameterNames[i]
                                                    : ""));
    }
    klass->methods.push_back(method);
    return method;
}

NatrunClass* ArrayClass(NatrunClass* elementClass, uint32_t rank)
{
    if (elementClass == nullptr || rank < 1 || rank > 32)
        return nullptr;
    Runtime& runtime = State();
    std::lock_guard<std::recursive_mutex> lock(runtime.mutex);
    for (NatrunClass* existing : elementClass->arrayClasses)
    {
        if (static_cast<uint32_t>(existing->rank) == rank)
            return existing;
    }
    // Array classes belong to no image's class list but to their element's image.
    String name = elementClass->name;
    name += '[';
    for (uint32_t i = 1; i < rank; ++i)
        name += ',';
    name += ']';
    NatrunClass* klass = CreateClass(nullptr, elementClass->nameSpace.c_str(), name.c_str(), runtime.classes.array,
                                     kNatrunTypeAttributePublic | kNatrunTypeAttributeSealed);
    if (klass == nullptr)
        return nullptr;
    klass->image = elementClass->image;
    klass->rank = static_cast<int>(rank);
    klass->elementClass = elementClass;
    klass->instanceSize = kNatrunArrayHeaderSize;
    klass->hasReferences = IsReferenceType(&elementClass->byValue) || elementClass->hasReferences;
    klass->blittable = false;
    klass->byValue.code = rank == 1 ? kNatrunTypeSzArray : kNatrunTypeArray;
    klass->thisArgument = klass->byValue;
    elementClass->arrayClasses.push_back(klass);
    // Owned by the core library's image so that shutdown frees it.
    runtime.corlib->classes.push_back(klass);
    return klass;
}

NatrunClass* InflateClass(NatrunClass* genericClass, int count, NatrunClass* const* arguments)
{
    if (genericClass == nullptr || count != genericClass->genericParameterCount || count <= 0 || arguments == nullptr)
        return nullptr;
    Runtime& runtime = State();
    std::lock_guard<std::recursive_mutex> lock(runtime.mutex);
    NatrunImage* image = genericClass->image;
    for (NatrunClass* existing : image->classes)
    {
        if (existing->genericClass != genericClass)
            continue;
        bool same = true;
        for (int i = 0; i < count && same; ++i)
            same = existing->genericArguments[static_cast<size_t>(i)] == arguments[i];
        if (same)
            return existing;
    }
    NatrunClass* klass = CreateClass(image, genericClass->nameSpace.c_str(), genericClass->name.c_str(),
                                     genericClass->parent, genericClass->flags);
    if (klass == nullptr)
        return nullptr;
    klass->genericClass = genericClass;
    for (int i = 0; i < count; ++i)
        klass->genericArguments.push_back(arguments[i]);
    klass->byValue.code = klass->valueType ? kNatrunTypeValueType : kNatrunTypeGenericInst;
    klass->thisArgument = klass->byValue;
    klass->thisArgument.byRef = klass->valueType;
    genericClass->layoutClosed = true;
    for (const NatrunClassField* field : genericClass->fields)
        AddField(klass, field->name.c_str(), Substitute(field->type, arguments, count), field->flags);
    for (const NatrunMethod* method : genericClass->methods)
    {
        Vector<const NatrunType*> parameters;
        Vector<const char*> names;
        for (size_t i = 0; i < method->parameters.size(); ++i)
        {
            parameters.push_back(Substitute(method->parameters[i], arguments, count));
            names.push_back(method->parameterNames[i].c_str());
        }
        NatrunMethod* inflated = AddMethod(klass, method->name.c_str(), method->body, method->flags,
                                           Substitute(method->returnType, arguments, count),
                                           static_cast<int>(parameters.size()), parameters.data(), names.data());
        if (inflated != nullptr)
            inflated->inflated = true;
    }
    for (NatrunClass* iface : genericClass->interfaces)
        klass->interfaces.push_back(iface);
    return klass;
}

NatrunClass* FindClass(const NatrunImage* image, const char* nameSpace, const char* name)
{
    if (image == nullptr || name == nullptr)
        return nullptr;
    const char* space = nameSpace != nullptr ? nameSpace : "";
    for (NatrunClass* klass : image->classes)
    {
        // Inflated classes share their open class's name; lookups by name find the open one.
        if (klass->genericClass == nullptr && klass->rank == 0 && klass->declaringType == nullptr &&
            klass->name == name && klass->nameSpace == space)
            return klass;
    }
    return nullptr;
}

bool IsSubclassOf(const NatrunClass* klass, const NatrunClass* base, bool checkInterfaces)
{
    if (klass == nullptr || base == nullptr)
        return false;
    for (const NatrunClass* current = klass; current != nullptr; current = current->parent)
    {
        if (current == base)
            return true;
        if (!checkInterfaces)
            continue;
        for (const NatrunClass* iface : current->interfaces)
        {
            if (IsSubclassOf(iface, base, true))
                return true;
        }
    }
    return false;
}

String FullName(const NatrunClass* klass)
{
    String name;
    if (klass->declaringType != nullptr)
    {
        name = FullName(klass->declaringType);
        name += '/';
    }
    else if (!klass->nameSpace.empty())
    {
        name = klass->nameSpace;
        name += '.';
    }
    name += klass->name;
    return name;
}

String TypeName(const NatrunType* type)
{
    String name;
    if (type->code == kNatrunTypePointer && type->element != nullptr)
    {
        name = TypeName(type->element);
        name += '*';
    }
    else if (type->code == kNatrunTypeVar)
    {
        name = "T";
        if (type->genericParameter > 0)
            name += static_cast<char>('0' + type->genericParameter % 10);
    }
    else if (type->klass != nullptr)
    {
        name = FullName(type->klass);
    }
    if (type->byRef)
        name += '&';
    return name;
}
} // namespace natrun
