#include "Runtime/Scripting/AttributeScanner.h"

#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/NatrunBinding.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingExceptionPtr.h"

using namespace NatrunBinding;

namespace
{
// The usage fields of System.AttributeUsageAttribute under the names this runtime gives them.
struct UsageFields
{
    ScriptingFieldPtr validOn = nullptr;
    ScriptingFieldPtr inherited = nullptr;
    ScriptingFieldPtr allowMultiple = nullptr;
};

ScriptingFieldPtr FirstField(ScriptingClassPtr klass, const char* name, const char* otherName)
{
    ScriptingFieldPtr field = scripting_class_get_field_from_name(klass, name);
    return field != nullptr ? field : scripting_class_get_field_from_name(klass, otherName);
}

UsageFields FindUsageFields(ScriptingClassPtr usageClass)
{
    UsageFields fields;
    fields.validOn = FirstField(usageClass, "_attributeTarget", "m_attributeTarget");
    if (fields.validOn != nullptr)
    {
        fields.inherited = FirstField(usageClass, "_inherited", "m_inherited");
        fields.allowMultiple = FirstField(usageClass, "_allowMultiple", "m_allowMultiple");
    }
    else
    {
        fields.validOn = scripting_class_get_field_from_name(usageClass, "valid_on");
        fields.inherited = scripting_class_get_field_from_name(usageClass, "inherited");
        fields.allowMultiple = scripting_class_get_field_from_name(usageClass, "allow_multiple");
    }
    return fields;
}

bool ReadFlag(ScriptingObjectPtr object, ScriptingFieldPtr field)
{
    uint8_t value = 0;
    if (field != nullptr)
        scripting_field_get_value(object, field, &value);
    return value != 0;
}

int32_t ReadInt(ScriptingObjectPtr object, ScriptingFieldPtr field)
{
    int32_t value = 0;
    if (field != nullptr)
        scripting_field_get_value(object, field, &value);
    return value;
}

bool HasAttr(ScriptingCustomAttrInfoPtr info, ScriptingClassPtr attributeClass)
{
    return info != nullptr && natrun_custom_attrs_has_attr(info, attributeClass);
}
} // namespace

void AttributeScannerQuery::Add(ScriptingClassPtr attributeClass)
{
    if (count >= kMaxAttributeClasses)
        return;
    attributeClasses[count] = attributeClass;
    usage[count] = AttributeUsageInfo();
    UpdateAttributeUsageInfo(count);
    ++count;
}

void AttributeScannerQuery::UpdateAttributeUsageInfo(unsigned index)
{
    if (index >= kMaxAttributeClasses)
        return;
    AttributeUsageInfo& info = usage[index];
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    ScriptingClassPtr usageClass = common.attributeUsageAttribute;
    ScriptingClassPtr klass = attributeClasses[index];
    if (klass != nullptr && klass == usageClass)
    {
        info = AttributeUsageInfo{false, true, 4};
        return;
    }
    if (usageClass != nullptr)
    {
        const UsageFields fields = FindUsageFields(usageClass);
        for (ScriptingClassPtr current = klass; current != nullptr && current != common.attribute;
             current = scripting_class_get_parent(current))
        {
            ScriptingCustomAttrInfoPtr attributes = natrun_custom_attrs_from_class(current);
            if (!HasAttr(attributes, usageClass))
            {
                natrun_custom_attrs_free(attributes);
                continue;
            }
            ScriptingObjectPtr declared(natrun_custom_attrs_get_attr(attributes, usageClass));
            natrun_custom_attrs_free(attributes);
            if (declared != nullptr)
            {
                info.allowMultiple = ReadFlag(declared, fields.allowMultiple);
                info.inherited = ReadFlag(declared, fields.inherited);
                info.validOn = ReadInt(declared, fields.validOn);
            }
            return;
        }
    }
    if (info.validOn == 0)
        info = AttributeUsageInfo{false, true, -1};
}

uint32_t AttributeScannerQuery::GetActualFilter() const
{
    int32_t targets = 0;
    for (unsigned i = 0; i < count; ++i)
        targets |= usage[i].validOn;
    targets &= 0xffff;
    uint32_t actual = filter;
    if ((targets & kAttributeTargetsTypes) == 0)
        actual &= ~uint32_t(kClasses);
    if ((targets & kAttributeTargetsMethods) == 0)
        actual &= ~uint32_t(kMethods);
    return actual;
}

void AttributeCollectionInfo::AllocAttributesArrayIfNeeded()
{
    if (attributeObjects.HasTarget())
        return;
    ScriptingExceptionPtr exception;
    NatrunArray* array = natrun_custom_attrs_construct(attributeInfo, exception.GetRuntimeSlot());
    if (exception.IsSet())
    {
        Scripting::LogException(exception, 0, nullptr, true);
        return;
    }
    if (array == nullptr)
        return;
    ScriptingArrayPtr objects(reinterpret_cast<NatrunObject*>(array));
    const uint32_t length = scripting_array_length_safe(objects);
    for (uint32_t i = 0; i < length; ++i)
    {
        ScriptingObjectPtr object = Scripting::GetScriptingArrayObjectElementNoRefImpl(objects, int(i));
        if (object != nullptr && scripting_class_has_parent(scripting_object_get_class(object), attributeClass))
            ++count;
    }
    attributeObjects.AcquireStrong(ScriptingObjectPtr(objects.GetBackendPointer()));
}

ScriptingArrayPtr AttributeCollectionInfo::GetAttributeObjectsArray()
{
    AllocAttributesArrayIfNeeded();
    return ScriptingArrayPtr(attributeObjects.Resolve().GetBackendPointer());
}

ScriptingObjectPtr AttributeCollectionInfo::GetAttributeObjectAt(int n)
{
    ScriptingArrayPtr objects = GetAttributeObjectsArray();
    const uint32_t length = scripting_array_length_safe(objects);
    int seen = 0;
    for (uint32_t i = 0; i < length && n >= 0; ++i)
    {
        ScriptingObjectPtr object = Scripting::GetScriptingArrayObjectElementNoRefImpl(objects, int(i));
        if (object == nullptr || !scripting_class_has_parent(scripting_object_get_class(object), attributeClass))
            continue;
        if (seen++ == n)
            return object;
    }
    return ScriptingObjectPtr();
}

void AttributeCollectionInfo::Release()
{
    if (attributeObjects.HasTarget())
        attributeObjects.ReleaseAndClear();
    kind = kNone;
    attributeClass = nullptr;
    attributeInfo = nullptr;
    klass = nullptr;
    method = nullptr;
    count = 0;
}

BaseAttributeFieldReader::BaseAttributeFieldReader(ScriptingClassPtr attributeClass, const char* fieldName)
    : m_Field(attributeClass != nullptr ? scripting_class_get_field_from_name(attributeClass, fieldName) : nullptr)
{
}

int BaseAttributeFieldReader::ReadInt32(AttributeInfo& info) const
{
    if (m_Field == nullptr)
        return 0;
    ScriptingObjectPtr object = info.collection->GetAttributeObjectAt(info.index);
    return object != nullptr ? ReadInt(object, m_Field) : 0;
}

ScriptingSystemTypeObjectPtr BaseAttributeFieldReader::ReadScriptingSystemTypeObject(AttributeInfo& info) const
{
    if (m_Field == nullptr)
        return nullptr;
    ScriptingObjectPtr object = info.collection->GetAttributeObjectAt(info.index);
    if (object == nullptr)
        return nullptr;
    NatrunObject* type = nullptr;
    scripting_field_get_value(object, m_Field, &type);
    return type;
}

AttributeScanner::AttributeScanner(ScriptingClassPtr klass, const AttributeScannerQuery& query, MemLabelId label)
    : m_Query(query), m_Filter(query.GetActualFilter()), m_ScannedClass(klass), m_CurrentClass(klass),
      m_OpenInfos(label)
{
    m_OpenInfos.reserve(16);
}

AttributeScanner::~AttributeScanner()
{
    m_Match.Release();
    ClearOpenAttrInfos();
}

AttributeCollectionInfo* AttributeScanner::Next()
{
    m_Match.Release();
    for (;;)
    {
        switch (m_State)
        {
            case kClassStart:
            {
                if (m_ScannedClass == nullptr || (m_Filter & AttributeScannerQuery::kClasses) == 0)
                {
                    m_State = kMethodStart;
                    break;
                }
                const bool inherited = AnyInheritedEntryTargeting(kAttributeTargetsTypes);
                m_CurrentInfo = OpenClassAttributes(m_ScannedClass);
                if (!inherited && m_CurrentInfo == nullptr)
                {
                    m_State = kMethodStart;
                    break;
                }
                m_NextEntry = 0;
                m_InheritedPass = inherited;
                m_State = kClassEntries;
                break;
            }
            case kClassEntries:
                if (AttributeCollectionInfo* match = ScanClassEntries())
                    return match;
                ClearOpenAttrInfos();
                m_CurrentInfo = nullptr;
                m_State = kMethodStart;
                break;
            case kMethodStart:
                if (m_ScannedClass == nullptr || (m_Filter & AttributeScannerQuery::kMethods) == 0)
                {
                    m_State = kDone;
                    break;
                }
                m_CurrentClass = m_ScannedClass;
                m_MethodIterator = nullptr;
                m_InheritedPass = AnyInheritedEntryTargeting(kAttributeTargetsMethods);
                m_State = kMethodNext;
                break;
            case kMethodNext:
            case kMethodEntries:
                if (AttributeCollectionInfo* match = ScanMethods())
                    return match;
                break;
            case kDone:
                return nullptr;
        }
    }
}

AttributeCollectionInfo* AttributeScanner::ScanClassEntries()
{
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    while (m_NextEntry < m_Query.count)
    {
        const unsigned entry = m_NextEntry++;
        ScriptingClassPtr attributeClass = m_Query.attributeClasses[entry];
        const AttributeUsageInfo& usage = m_Query.usage[entry];
        if (!m_InheritedPass || !usage.inherited)
        {
            if (m_InheritedPass && (usage.validOn & kAttributeTargetsTypes) == 0)
                continue;
            if (HasAttr(m_CurrentInfo, attributeClass))
                return Match(AttributeCollectionInfo::kOnClass, entry, m_CurrentInfo);
            continue;
        }
        if ((usage.validOn & kAttributeTargetsTypes) == 0)
            continue;
        for (ScriptingClassPtr current = m_ScannedClass; current != nullptr;
             current = scripting_class_get_parent(current))
        {
            if (current == common.systemObject || current == common.valueType)
                break;
            ScriptingCustomAttrInfoPtr info = current == m_ScannedClass ? m_CurrentInfo : OpenClassAttributes(current);
            if (HasAttr(info, attributeClass))
                return Match(AttributeCollectionInfo::kOnClass, entry, info);
        }
    }
    return nullptr;
}

AttributeCollectionInfo* AttributeScanner::ScanMethods()
{
    for (;;)
    {
        if (m_State == kMethodEntries)
        {
            while (m_NextEntry < m_Query.count)
            {
                const unsigned entry = m_NextEntry++;
                if (m_InheritedPass && (m_Query.usage[entry].validOn & kAttributeTargetsMethods) == 0)
                    continue;
                if (HasAttr(m_CurrentInfo, m_Query.attributeClasses[entry]))
                    return Match(AttributeCollectionInfo::kOnMethod, entry, m_CurrentInfo);
            }
            m_State = kMethodNext;
        }
        ScriptingMethodPtr method = scripting_class_get_methods_iter(m_CurrentClass, &m_MethodIterator);
        if (method == nullptr)
        {
            ClearOpenAttrInfos();
            m_CurrentInfo = nullptr;
            ScriptingClassPtr parent = scripting_class_get_parent(m_CurrentClass);
            if (m_Query.includeBaseClassMethods == 0 || parent == nullptr)
            {
                m_State = kDone;
                return nullptr;
            }
            m_CurrentClass = parent;
            m_MethodIterator = nullptr;
            continue;
        }
        ScriptingCustomAttrInfoPtr info = OpenMethodAttributes(method);
        if (info == nullptr && !m_InheritedPass)
            continue;
        m_CurrentMethod = method;
        m_CurrentInfo = info;
        m_NextEntry = 0;
        m_State = kMethodEntries;
    }
}

AttributeCollectionInfo* AttributeScanner::Match(int kind, unsigned entry, ScriptingCustomAttrInfoPtr info)
{
    m_Match.kind = kind;
    m_Match.attributeClass = m_Query.attributeClasses[entry];
    m_Match.attributeInfo = info;
    m_Match.klass = m_ScannedClass;
    m_Match.method = kind == AttributeCollectionInfo::kOnMethod ? m_CurrentMethod : nullptr;
    m_Match.count = 0;
    return &m_Match;
}

ScriptingCustomAttrInfoPtr AttributeScanner::OpenClassAttributes(ScriptingClassPtr klass)
{
    ScriptingCustomAttrInfoPtr info = natrun_custom_attrs_from_class(klass);
    if (info != nullptr)
        m_OpenInfos.push_back(info);
    return info;
}

ScriptingCustomAttrInfoPtr AttributeScanner::OpenMethodAttributes(ScriptingMethodPtr method)
{
    ScriptingCustomAttrInfoPtr info = natrun_custom_attrs_from_method(method);
    if (info != nullptr)
        m_OpenInfos.push_back(info);
    return info;
}

void AttributeScanner::ClearOpenAttrInfos()
{
    for (ScriptingCustomAttrInfoPtr info : m_OpenInfos)
        natrun_custom_attrs_free(info);
    m_OpenInfos.clear();
}

bool AttributeScanner::AnyInheritedEntryTargeting(int32_t mask) const
{
    for (unsigned i = 0; i < m_Query.count; ++i)
    {
        if ((m_Query.usage[i].validOn & mask) != 0 && m_Query.usage[i].inherited)
            return true;
    }
    return false;
}
