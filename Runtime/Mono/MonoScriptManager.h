#pragma once
// MonoScriptManager: the runtime script registry. It lists the game's script assets (the script
// manager's stored "m_Scripts", plus the assets made at run time for classes that had none) and
// finds the asset of a managed class or of a class name. The first lookup of a key scans the list
// in ascending instance-id order; its answer is remembered by instance id, so that later lookups
// are one hash probe and one object lookup. The caches own no script: a destroyed script leaves a
// stale entry, which the class lookup scans past and the name lookups answer with null, until
// CollectGarbage empties them.
//
// Main thread only: resolving a listed script may load it from its file.
#include <cstdint>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Containers/HashMap.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Containers/StringRef.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/VectorSet.h"

class MonoScript;

// (assembly, namespace, class name). A lookup key refers to the caller's characters; a stored key
// owns copies under the cache's label.
struct MonoScriptKey
{
    MonoScriptKey(const MemLabelId& label) : assemblyName(label), nameSpace(label), className(label) {}
    // Copies of the three names.
    MonoScriptKey(core::string_ref assembly, core::string_ref space, core::string_ref name, const MemLabelId& label)
        : assemblyName(assembly, label), nameSpace(space, label), className(name, label)
    {
    }
    // Refers to the three names without copying them; they must outlive the key.
    static MonoScriptKey Borrowing(core::string_ref assembly, core::string_ref space, core::string_ref name);

    friend bool operator==(const MonoScriptKey& a, const MonoScriptKey& b)
    {
        return a.assemblyName == b.assemblyName && a.nameSpace == b.nameSpace && a.className == b.className;
    }

    core::string assemblyName;
    core::string nameSpace;
    core::string className;
};

struct MonoScriptKeyHash
{
    uint32_t operator()(const MonoScriptKey& key) const;
};

struct MonoScriptKeyNameOnly
{
    explicit MonoScriptKeyNameOnly(const MemLabelId& label) : name(label) {}
    MonoScriptKeyNameOnly(core::string_ref text, const MemLabelId& label) : name(text, label) {}
    static MonoScriptKeyNameOnly Borrowing(core::string_ref text);

    friend bool operator==(const MonoScriptKeyNameOnly& a, const MonoScriptKeyNameOnly& b) { return a.name == b.name; }

    core::string name;
};

struct MonoScriptKeyNameOnlyHash
{
    uint32_t operator()(const MonoScriptKeyNameOnly& key) const;
};

// Script references in ascending instance-id order.
struct MonoScriptPPtrLess
{
    bool operator()(const PPtr<MonoScript>& a, const PPtr<MonoScript>& b) const
    {
        return a.GetInstanceID() < b.GetInstanceID();
    }
};

class MonoScriptManager
{
public:
    typedef vector_set<PPtr<MonoScript>, MonoScriptPPtrLess, stl_allocator<PPtr<MonoScript>, kMemScriptManagerId>>
        Scripts;
    typedef core::hash_map<MonoScriptKey, PPtr<MonoScript>, MonoScriptKeyHash> ClassCache;
    typedef core::hash_map<MonoScriptKeyNameOnly, PPtr<MonoScript>, MonoScriptKeyNameOnlyHash> NameCache;

    MonoScriptManager();
    MonoScriptManager(const MonoScriptManager&) = delete;
    MonoScriptManager& operator=(const MonoScriptManager&) = delete;

    // The listed script whose class is `scriptClass`; null for a null class and when none is.
    MonoScript* FindRuntimeScript(ScriptingClassPtr scriptClass);
    // By class name, or by namespace, "." and class name when the name has a ".".
    MonoScript* FindRuntimeScript(core::string_ref name) const;
    static MonoScript* FindScriptByClassName(NameCache& nameCache, const Scripts& scripts, core::string_ref name);
    // The namespace is what precedes the last ".", so namespaces of several parts work.
    static MonoScript* FindScriptByClassNameAndNamespace(NameCache& qualifiedNameCache, const Scripts& scripts,
                                                         core::string_ref name);

    void RegisterRuntimeScript(const MonoScript& script);

    // Empties the caches and drops from the list what is destroyed or was made at run time (scripts
    // not loaded are loaded to decide).
    void CollectGarbage();
    static void CollectGarbageIn(Scripts& scripts);

    // The stored "m_Scripts".
    Scripts& GetRuntimeScripts() { return m_RuntimeScripts; }
    const Scripts& GetRuntimeScripts() const { return m_RuntimeScripts; }

private:
    Scripts m_RuntimeScripts;
    ClassCache m_ClassCache;
    // Mutable: the name lookups are const and remember their answers.
    mutable NameCache m_NameCache;
    mutable NameCache m_QualifiedNameCache;
};

// A new script asset for the class, listed in the scripting manager's registry and awoken (it takes
// the class's cache); flagged as made at run time.
MonoScript* CreateMonoScriptFromScriptingType(ScriptingClassPtr scriptClass);
