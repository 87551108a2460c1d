// Building the stand-in's engine assemblies from their tables (NatrunStubAssemblies.h) through the
// builder interface and the exported functions alone.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/Natrun/NatrunExports.h"
#include "Platform/Natrun/NatrunStubAssemblies.h"
#include "Platform/Natrun/NatrunStubBodies.h"

namespace natrun
{
namespace stubs
{
namespace
{
constexpr uint32_t kPublicType = kNatrunTypeAttributePublic;
constexpr uint32_t kInterfaceType =
    kNatrunTypeAttributePublic | kNatrunTypeAttributeInterface | kNatrunTypeAttributeAbstract;
constexpr uint32_t kPublicMethod = kNatrunMethodAttributePublic;

bool IsOmitted(const StubOmissions* omissions, const std::string& name)
{
    if (omissions == nullptr)
        return false;
    for (size_t i = 0; i < omissions->count; ++i)
    {
        if (name == omissions->names[i])
            return true;
    }
    return false;
}

std::string FullName(const StubClass& entry)
{
    return std::string(entry.nameSpace) + "." + entry.path;
}

NatrunClass* NestedClass(NatrunClass* outer, const char* name)
{
    void* iterator = nullptr;
    while (NatrunClass* nested = natrun_class_get_nested_types(outer, &iterator))
    {
        if (std::strcmp(natrun_class_get_name(nested), name) == 0)
            return nested;
    }
    return nullptr;
}

bool HasOwnMethod(NatrunClass* klass, const char* name)
{
    void* iterator = nullptr;
    while (const NatrunMethod* method = natrun_class_get_methods(klass, &iterator))
    {
        if (std::strcmp(natrun_method_get_name(method), name) == 0)
            return true;
    }
    return false;
}

bool HasOwnField(NatrunClass* klass, const char* name)
{
    void* iterator = nullptr;
    while (NatrunClassField* field = natrun_class_get_fields(klass, &iterator))
    {
        if (std::strcmp(natrun_field_get_name(field), name) == 0)
            return true;
    }
    return false;
}

// Resolves the names of the tables: this image's classes first, then the other images of the
// domain (the engine assemblies built in come first), then the core library.
class TypeResolver
{
public:
    explicit TypeResolver(NatrunImage* image) : m_Image(image) {}

    NatrunClass* Class(const std::string& fullName) const
    {
        if (fullName.size() > 2 && fullName.compare(fullName.size() - 2, 2, "[]") == 0)
        {
            NatrunClass* element = Class(fullName.substr(0, fullName.size() - 2));
            return element != nullptr ? natrun_array_class_get(element, 1) : nullptr;
        }
        const size_t dot = fullName.rfind('.');
        const std::string nameSpace = dot != std::string::npos ? fullName.substr(0, dot) : std::string();
        const std::string name = dot != std::string::npos ? fullName.substr(dot + 1) : fullName;
        if (NatrunClass* own = natrun_class_from_name(m_Image, nameSpace.c_str(), name.c_str()))
            return own;
        size_t count = 0;
        const NatrunAssembly** assemblies = natrun_domain_get_assemblies(natrun_domain_get(), &count);
        for (size_t i = 0; i < count; ++i)
        {
            const NatrunImage* image = natrun_assembly_get_image(assemblies[i]);
            if (image == m_Image)
                continue;
            if (NatrunClass* found = natrun_class_from_name(image, nameSpace.c_str(), name.c_str()))
                return found;
        }
        return nullptr;
    }

    // "ref T" and "out T" are by-reference; null for a name nothing has.
    const NatrunType* Type(std::string name) const
    {
        uint32_t attributes = 0;
        bool byReference = false;
        if (name.compare(0, 4, "ref ") == 0 || name.compare(0, 4, "out ") == 0)
        {
            byReference = true;
            attributes = name[0] == 'o' ? kNatrunParamAttributeOut : 0;
            name = name.substr(4);
        }
        NatrunClass* klass = Class(name);
        if (klass == nullptr)
            return nullptr;
        const NatrunType* type = natrun_class_get_type(klass);
        return byReference ? natrunbuild_type_by_reference(type, attributes) : type;
    }

private:
    NatrunImage* m_Image;
};

NatrunClass* CreateClass(NatrunImage* image, const TypeResolver& types, const StubClass& entry, NatrunClass* outer,
                         const char* name)
{
    NatrunClass* parent = nullptr;
    uint32_t flags = kPublicType;
    switch (entry.kind)
    {
        case kStubValueType:
            parent = types.Class("System.ValueType");
            flags |= kNatrunTypeAttributeSealed;
            break;
        case kStubAttribute:
            parent = types.Class("System.Attribute");
            break;
        case kStubInterface:
            flags = kInterfaceType;
            break;
        case kStubClass:
            break;
    }
    if (entry.parent != nullptr)
        parent = types.Class(entry.parent);
    NatrunClass* klass = natrunbuild_class_new(image, outer != nullptr ? "" : entry.nameSpace, name, parent, flags);
    if (klass == nullptr)
        return nullptr;
    if (outer != nullptr)
        natrunbuild_class_set_declaring_type(klass, outer);
    if (const char* accent = std::strchr(name, '`'))
        natrunbuild_class_set_generic_parameter_count(klass, std::atoi(accent + 1));
    if (entry.kind == kStubAttribute)
        natrunbuild_class_add_method(klass, ".ctor", ReturnNothing, kPublicMethod, nullptr, 0, nullptr, nullptr);
    return klass;
}

// The image's class of the entry, made when it has none.
NatrunClass* DefineClass(NatrunImage* image, const TypeResolver& types, const StubClass& entry,
                         const std::vector<NatrunClass*>& made, const StubAssembly& assembly)
{
    const char* slash = std::strrchr(entry.path, '/');
    if (slash == nullptr)
    {
        if (NatrunClass* existing = natrun_class_from_name(image, entry.nameSpace, entry.path))
            return existing;
        return CreateClass(image, types, entry, nullptr, entry.path);
    }
    const std::string outerPath(entry.path, static_cast<size_t>(slash - entry.path));
    NatrunClass* outer = nullptr;
    for (size_t i = 0; i < made.size(); ++i)
    {
        if (std::strcmp(assembly.classes[i].nameSpace, entry.nameSpace) == 0 && outerPath == assembly.classes[i].path)
            outer = made[i];
    }
    if (outer == nullptr)
        return nullptr;
    if (NatrunClass* existing = NestedClass(outer, slash + 1))
        return existing;
    return CreateClass(image, types, entry, outer, slash + 1);
}

void DefineMethod(NatrunClass* klass, const TypeResolver& types, const StubMethod& entry, bool isInterface)
{
    if (HasOwnMethod(klass, entry.name))
        return;
    const NatrunType* returnType = entry.returnType != nullptr ? types.Type(entry.returnType) : nullptr;
    std::vector<const NatrunType*> parameters;
    if (entry.parameters != nullptr)
    {
        const char* start = entry.parameters;
        for (;;)
        {
            const char* comma = std::strchr(start, ',');
            const std::string name = comma != nullptr ? std::string(start, static_cast<size_t>(comma - start)) : start;
            parameters.push_back(types.Type(name));
            if (comma == nullptr)
                break;
            start = comma + 1;
        }
    }
    for (const NatrunType* parameter : parameters)
    {
        // A name the tables give wrongly leaves the method out rather than making it unusable.
        if (parameter == nullptr)
            return;
    }
    uint32_t flags = kPublicMethod;
    if (!entry.instance)
        flags |= kNatrunMethodAttributeStatic;
    NatrunMethodBody body = entry.body != nullptr ? entry.body : ReturnNothing;
    if (isInterface && entry.instance)
        body = nullptr;
    natrunbuild_class_add_method(klass, entry.name, body, flags, returnType, static_cast<int>(parameters.size()),
                                 parameters.data(), nullptr);
}
} // namespace

const StubAssembly* FindStubAssembly(const char* fileName)
{
    for (size_t i = 0; i < kStubAssemblyCount; ++i)
    {
        if (std::strcmp(kStubAssemblies[i].fileName, fileName) == 0)
            return &kStubAssemblies[i];
    }
    return nullptr;
}

void BuildStubAssembly(NatrunImage* image, const StubAssembly& assembly, const StubOmissions* omissions)
{
    const TypeResolver types(image);
    std::vector<NatrunClass*> made;
    made.reserve(assembly.classCount);
    size_t field = 0;
    for (size_t i = 0; i < assembly.classCount; ++i)
    {
        const StubClass& entry = assembly.classes[i];
        const std::string className = FullName(entry);
        NatrunClass* klass =
            IsOmitted(omissions, className) ? nullptr : DefineClass(image, types, entry, made, assembly);
        made.push_back(klass);
        // Fields right away: the layout of a class closes once a later entry derives from it.
        for (; field < assembly.fieldCount && assembly.fields[field].classIndex == i; ++field)
        {
            const StubField& member = assembly.fields[field];
            if (klass == nullptr || IsOmitted(omissions, className + "::" + member.name) ||
                HasOwnField(klass, member.name))
                continue;
            if (const NatrunType* type = types.Type(member.type))
                natrunbuild_class_add_field(klass, member.name, type, kNatrunFieldAttributePublic);
        }
    }
    for (size_t i = 0; i < assembly.methodCount; ++i)
    {
        const StubMethod& entry = assembly.methods[i];
        NatrunClass* klass = made[entry.classIndex];
        const std::string name = FullName(assembly.classes[entry.classIndex]) + "::" + entry.name;
        if (klass == nullptr || IsOmitted(omissions, name))
            continue;
        DefineMethod(klass, types, entry, assembly.classes[entry.classIndex].kind == kStubInterface);
    }
}
} // namespace stubs
} // namespace natrun
