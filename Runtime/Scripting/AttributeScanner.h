#pragma once
// The attributes of a managed class and of its methods that a query asks for. A query lists up to
// 16 attribute classes with their AttributeUsage (read from the attribute classes); a scanner walks
// the class (and, for attributes whose usage is inherited, its ancestors; for methods, optionally
// the base classes' methods) and reports each match, whose attribute objects are constructed on
// demand. Field readers take values out of those objects. Main thread.
#include <cstdint>

#include "Runtime/Allocator/MemLabel.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/DynamicArray.h"

struct NatrunCustomAttrInfo;
typedef NatrunCustomAttrInfo* ScriptingCustomAttrInfoPtr;

// System.AttributeTargets bits.
enum AttributeTargetMasks : int32_t
{
    kAttributeTargetsTypes = 0x41c,  // Class, Struct, Enum, Interface
    kAttributeTargetsMethods = 0x60, // Constructor, Method
};

struct AttributeUsageInfo
{
    bool allowMultiple = false;
    bool inherited = false;
    int32_t validOn = 0;
};

struct AttributeScannerQuery
{
    enum Filter : uint32_t
    {
        kClasses = 1,
        kMethods = 2,
    };
    static constexpr unsigned kMaxAttributeClasses = 16;

    uint32_t filter = kClasses;
    uint8_t includeBaseClassMethods = 1;
    unsigned count = 0;
    ScriptingClassPtr attributeClasses[kMaxAttributeClasses] = {};
    AttributeUsageInfo usage[kMaxAttributeClasses] = {};

    // Appends the class (ignored once 16 are listed) and reads its usage.
    void Add(ScriptingClassPtr attributeClass);
    // Reads the usage of entry `index` from the AttributeUsageAttribute of its class or the nearest
    // ancestor declaring one; none: allowed on all targets, inherited, single.
    void UpdateAttributeUsageInfo(unsigned index);
    // The filter without the phases that no entry can target.
    uint32_t GetActualFilter() const;
};

// One match of a scan.
struct AttributeCollectionInfo
{
    enum Kind
    {
        kNone = 0,
        kOnClass = 1,
        kOnMethod = 2,
    };

    int kind = kNone;
    // The managed array of the attribute objects, held strongly once made.
    ScriptingGCHandle attributeObjects;
    ScriptingClassPtr attributeClass = nullptr;
    // Where it was found: the class's, an ancestor's or the method's attributes.
    ScriptingCustomAttrInfoPtr attributeInfo = nullptr;
    ScriptingClassPtr klass = nullptr;
    ScriptingMethodPtr method = nullptr;
    // How many of the attribute objects are instances of the attribute class.
    int64_t count = 0;

    // Constructs the attribute objects unless they exist; a constructor's exception is logged and
    // no array is kept (a later call tries again).
    void AllocAttributesArrayIfNeeded();
    ScriptingArrayPtr GetAttributeObjectsArray();
    // The n-th object (from 0) that is an instance of the attribute class; null past the last.
    ScriptingObjectPtr GetAttributeObjectAt(int n);
    // Frees the array's handle and forgets the match.
    void Release();
};

// One attribute object of a match.
struct AttributeInfo
{
    int index;
    AttributeCollectionInfo* collection;
};

// A field of an attribute class, by name; without it every read answers 0 or null.
class BaseAttributeFieldReader
{
public:
    BaseAttributeFieldReader(ScriptingClassPtr attributeClass, const char* fieldName);

    int ReadInt32(AttributeInfo& info) const;
    ScriptingSystemTypeObjectPtr ReadScriptingSystemTypeObject(AttributeInfo& info) const;
    bool HasField() const { return m_Field != nullptr; }

private:
    ScriptingFieldPtr m_Field;
};

class AttributeScanner
{
public:
    typedef AttributeCollectionInfo CachedAttributeCollectionInfo;

    AttributeScanner(ScriptingClassPtr klass, const AttributeScannerQuery& query, MemLabelId label);
    ~AttributeScanner();
    AttributeScanner(const AttributeScanner&) = delete;
    AttributeScanner& operator=(const AttributeScanner&) = delete;

    // The next match, valid until the next call; null at the end.
    AttributeCollectionInfo* Next();

private:
    enum State
    {
        kClassStart,
        kClassEntries,
        kMethodStart,
        kMethodNext,
        kMethodEntries,
        kDone,
    };

    AttributeCollectionInfo* ScanClassEntries();
    AttributeCollectionInfo* ScanMethods();
    AttributeCollectionInfo* Match(int kind, unsigned entry, ScriptingCustomAttrInfoPtr info);
    // The class's own attributes, kept until the phase ends; null when it has none.
    ScriptingCustomAttrInfoPtr OpenClassAttributes(ScriptingClassPtr klass);
    ScriptingCustomAttrInfoPtr OpenMethodAttributes(ScriptingMethodPtr method);
    void ClearOpenAttrInfos();
    bool AnyInheritedEntryTargeting(int32_t mask) const;

    CachedAttributeCollectionInfo m_Match;
    AttributeScannerQuery m_Query;
    uint32_t m_Filter;
    State m_State = kClassStart;
    ScriptingClassPtr m_ScannedClass;
    // The class whose methods are being scanned.
    ScriptingClassPtr m_CurrentClass;
    void* m_MethodIterator = nullptr;
    ScriptingMethodPtr m_CurrentMethod = nullptr;
    unsigned m_NextEntry = 0;
    bool m_InheritedPass = false;
    ScriptingCustomAttrInfoPtr m_CurrentInfo = nullptr;
    dynamic_array<ScriptingCustomAttrInfoPtr> m_OpenInfos;
};
