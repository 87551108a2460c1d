#pragma once
// The runtime's metadata records: types, classes, fields, methods, properties, images, assemblies
// and the domain. They live in native memory (the host's callbacks) and hold no managed reference:
// whatever managed object belongs to a class (its statics, its type object) sits in collector
// memory that the class points at.
#include <atomic>
#include <cstdint>

#include "Platform/Natrun/NatrunBuilder.h"
#include "Platform/Natrun/NatrunMemory.h"
#include "Runtime/Scripting/NatrunApi.h"

struct NatrunType
{
    int code = kNatrunTypeEnd;
    // The class of a class, value type, string, object or array type; null otherwise.
    NatrunClass* klass = nullptr;
    // What a pointer or by-reference type refers to.
    const NatrunType* element = nullptr;
    bool byRef = false;
    uint32_t attributes = 0;
    // Of a generic parameter type.
    int genericParameter = -1;
};

// One field value that an attribute instance receives after its constructor ran.
struct NatrunAttributeFieldValue
{
    natrun::String field;
    int32_t number = 0;
    // For a System.Type field: the class whose type object it holds.
    NatrunClass* type = nullptr;
    // For a string field: its text, or none.
    natrun::String text;
    bool hasText = false;
};

struct NatrunCustomAttrInfo
{
    natrun::Vector<NatrunClass*> classes;
    // The field values of the entry of the same index; entries past its end have none.
    natrun::Vector<natrun::Vector<NatrunAttributeFieldValue>> values;
};

struct NatrunClassField
{
    natrun::String name;
    NatrunClass* parent = nullptr;
    const NatrunType* type = nullptr;
    // From the start of the object (header included), or from the start of the static data.
    size_t offset = 0;
    uint32_t flags = 0;
    NatrunCustomAttrInfo attributes;
};

struct NatrunMethod
{
    natrun::String name;
    NatrunClass* klass = nullptr;
    uint32_t flags = 0;
    const NatrunType* returnType = nullptr;
    natrun::Vector<const NatrunType*> parameters;
    natrun::Vector<natrun::String> parameterNames;
    NatrunMethodBody body = nullptr;
    uint32_t token = 0;
    bool generic = false;
    bool inflated = false;
    NatrunCustomAttrInfo attributes;
};

struct NatrunProperty
{
    natrun::String name;
    NatrunClass* parent = nullptr;
    const NatrunMethod* getter = nullptr;
    const NatrunMethod* setter = nullptr;
};

struct NatrunClass
{
    // The engine's slot (natrun_class_get_userdata_offset): read with one load on hot paths.
    void* userData = nullptr;
    natrun::String name;
    natrun::String nameSpace;
    NatrunImage* image = nullptr;
    NatrunClass* parent = nullptr;
    NatrunClass* declaringType = nullptr;
    // Of an array class; the underlying type's class for an enum.
    NatrunClass* elementClass = nullptr;
    NatrunType byValue;
    NatrunType thisArgument;
    uint32_t flags = 0;
    uint32_t token = 0;
    int rank = 0;
    bool valueType = false;
    bool isEnum = false;
    // A class whose layout may no longer change: it has instances or subclasses.
    bool layoutClosed = false;
    bool hasReferences = false;
    bool blittable = true;
    // Instance size with the header; for a value type, its boxed size.
    int32_t instanceSize = 16;
    uint32_t alignment = 1;
    natrun::Vector<NatrunClassField*> fields;
    natrun::Vector<NatrunMethod*> methods;
    natrun::Vector<NatrunProperty*> properties;
    natrun::Vector<NatrunClass*> interfaces;
    natrun::Vector<NatrunClass*> nestedTypes;
    NatrunCustomAttrInfo attributes;
    // Generic classes: the parameter count of the open class, or the open class and the arguments of
    // an inflated one.
    int genericParameterCount = 0;
    NatrunClass* genericClass = nullptr;
    natrun::Vector<NatrunClass*> genericArguments;
    // Statics, in uncollectable collector memory so that references stored there are traced.
    void* staticData = nullptr;
    uint32_t staticSize = 0;
    std::atomic<int> staticConstructorState{0};
    // A collector slot holding the managed type object, made on first request.
    NatrunObject** typeObjectSlot = nullptr;
    // Array classes of this element class by rank.
    natrun::Vector<NatrunClass*> arrayClasses;
};

struct NatrunAssembly
{
    NatrunImage* image = nullptr;
};

struct NatrunImage
{
    // The assembly name without its ".dll" extension.
    natrun::String name;
    natrun::String fileName;
    NatrunAssembly assembly;
    natrun::Vector<NatrunClass*> classes;
    const NatrunMethod* entryPoint = nullptr;
    // The shared library that registered the classes; null for the built-in assemblies.
    void* library = nullptr;
};

struct NatrunDomain
{
    natrun::String name;
    natrun::Vector<const NatrunAssembly*> assemblies;
};
