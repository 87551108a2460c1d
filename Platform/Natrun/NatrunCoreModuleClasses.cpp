// The core module's script classes that the engine's internal calls serve, as tables: each class
// with its parent, each instance field with its type, laid out in table order, and the declared
// AttributeUsage of the core module's attributes. Types are named "Namespace.Name", found in the
// core module or the core library.
#include <cstring>

#include "Platform/Natrun/NatrunRuntime.h"

namespace natrun
{
namespace
{
constexpr uint32_t kClass = kNatrunTypeAttributePublic;
constexpr uint32_t kSealed = kNatrunTypeAttributePublic | kNatrunTypeAttributeSealed;
constexpr uint32_t kSerializable = kNatrunTypeAttributePublic | kNatrunTypeAttributeSerializable;

struct ClassRow
{
    const char* nameSpace;
    const char* name;
    const char* parent;
    uint32_t flags;
};

struct FieldRow
{
    const char* owner;
    const char* name;
    const char* type;
    uint32_t flags;
};

constexpr uint32_t kPublicField = kNatrunFieldAttributePublic;
constexpr uint32_t kPrivateField = kNatrunFieldAttributePrivate;

const ClassRow kClasses[] = {
    {"OxlenEngine", "Color", "System.ValueType", kSealed},
    {"OxlenEngine", "GradientColorKey", "System.ValueType", kSealed},
    {"OxlenEngine", "GradientAlphaKey", "System.ValueType", kSealed},
    {"OxlenEngine", "Gradient", "System.Object", kSealed},
    {"OxlenEngine", "YieldInstruction", "System.Object", kClass},
    {"OxlenEngine", "Coroutine", "OxlenEngine.YieldInstruction", kSealed},
    {"OxlenEngine", "TextAsset", "OxlenEngine.Object", kClass},
};

const FieldRow kFields[] = {
    {"OxlenEngine.Color", "r", "System.Single", kPublicField},
    {"OxlenEngine.Color", "g", "System.Single", kPublicField},
    {"OxlenEngine.Color", "b", "System.Single", kPublicField},
    {"OxlenEngine.Color", "a", "System.Single", kPublicField},
    {"OxlenEngine.GradientColorKey", "color", "OxlenEngine.Color", kPublicField},
    {"OxlenEngine.GradientColorKey", "time", "System.Single", kPublicField},
    {"OxlenEngine.GradientAlphaKey", "alpha", "System.Single", kPublicField},
    {"OxlenEngine.GradientAlphaKey", "time", "System.Single", kPublicField},
    {"OxlenEngine.Gradient", "m_Ptr", "System.IntPtr", kPrivateField},
    {"OxlenEngine.Coroutine", "m_Ptr", "System.IntPtr", kPrivateField},
    {"System.AttributeUsageAttribute", "m_inherited", "System.Boolean", kPrivateField},
    {"System.AttributeUsageAttribute", "m_allowMultiple", "System.Boolean", kPrivateField},
    {"OxlenEngine.RequireComponent", "m_Type0", "System.Type", kPublicField},
    {"OxlenEngine.RequireComponent", "m_Type1", "System.Type", kPublicField},
    {"OxlenEngine.RequireComponent", "m_Type2", "System.Type", kPublicField},
    {"OxlenEngine.DefaultExecutionOrder", "m_Order", "System.Int32", kPrivateField},
};

// [AttributeUsage(validOn, AllowMultiple, Inherited)] of an attribute class.
struct UsageRow
{
    const char* attribute;
    int32_t validOn;
    bool allowMultiple;
    bool inherited;
};

constexpr int32_t kOnClasses = 4;

const UsageRow kUsages[] = {
    {"OxlenEngine.RequireComponent", kOnClasses, true, true},
    {"OxlenEngine.DefaultExecutionOrder", kOnClasses, false, true},
    {"OxlenEngine.DisallowMultipleComponent", kOnClasses, false, false},
};

// "Namespace.Name" in the core module, else in the core library.
NatrunClass* FindByFullName(const NatrunImage* core, const char* fullName)
{
    const char* dot = std::strrchr(fullName, '.');
    const String nameSpace(fullName, dot != nullptr ? static_cast<size_t>(dot - fullName) : 0);
    const char* name = dot != nullptr ? dot + 1 : fullName;
    if (NatrunClass* klass = FindClass(core, nameSpace.c_str(), name))
        return klass;
    return FindClass(State().corlib, nameSpace.c_str(), name);
}
} // namespace

void CreateCoreModuleScriptClasses(NatrunImage* core)
{
    for (const ClassRow& row : kClasses)
        CreateClass(core, row.nameSpace, row.name, FindByFullName(core, row.parent), row.flags);
    for (const FieldRow& row : kFields)
    {
        NatrunClass* owner = FindByFullName(core, row.owner);
        NatrunClass* type = FindByFullName(core, row.type);
        if (owner != nullptr && type != nullptr)
            AddField(owner, row.name, &type->byValue, row.flags);
    }
    NatrunClass* usage = FindByFullName(core, "System.AttributeUsageAttribute");
    for (const UsageRow& row : kUsages)
    {
        const NatrunAttributeValue values[] = {{"m_attributeTarget", row.validOn, nullptr},
                                               {"m_allowMultiple", row.allowMultiple ? 1 : 0, nullptr},
                                               {"m_inherited", row.inherited ? 1 : 0, nullptr}};
        if (NatrunClass* attribute = FindByFullName(core, row.attribute))
            AddAttributeWithValues(attribute->attributes, usage, 3, values);
    }
}
} // namespace natrun
