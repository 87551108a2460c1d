#pragma once
// IManagedObjectHost: the side of an engine object that carries a managed instance (a script
// component). Its type registers a ManagedObjectHostAttribute whose accessor yields this interface.
// The script choice of a host lives in its SerializableManagedRef; the operations below forward to
// it. A host without a script reference of its own (the engine's test hosts) keeps the defaults:
// no reference, no class, no script, nothing to release.
#include <cstdint>

#include "Runtime/Scripting/ScriptingTypes.h"

class Object;
class SerializableManagedRef;

class IManagedObjectHost
{
public:
    // Null for null and for objects whose type hosts no managed instance.
    static IManagedObjectHost* ReinterpretCast(const Object* object);

    // The ancestor nearest to the managed Component that carries ExtensionOfNativeClassAttribute
    // (the class itself included); null without one. Cached per class.
    static ScriptingClassPtr FindOldestAncestorExtendingANativeClass(ScriptingClassPtr klass);
    // Whether the class derives from the managed Component through such an ancestor.
    static bool IsScriptingClassDerivatingFromAManagedComponentClass(ScriptingClassPtr klass);

    // Null while the instance does not exist.
    virtual ScriptingObjectPtr GetManagedInstance() const = 0;
    // False when the tree generated for the instance depends on its current values.
    virtual bool GeneratedTypeTreeIsCachable() const = 0;

    virtual SerializableManagedRef* GetManagedReference() { return nullptr; }
    virtual const SerializableManagedRef* GetManagedReference() const { return nullptr; }
    virtual ScriptingClassPtr GetClass() const { return nullptr; }
    // A null instance makes one of the class; a given one is connected to the host.
    virtual void SetClass(ScriptingClassPtr klass, ScriptingObjectPtr instance) {}
    // The instance id of the script asset; 0 for none.
    virtual int32_t GetScript() const { return 0; }
    virtual void SetScript(int32_t scriptInstanceID, ScriptingObjectPtr instance) {}
    virtual void BackupAndDeflateManagedReferences(bool deflate) {}
    virtual void ReleaseMonoInstance() {}

protected:
    ~IManagedObjectHost() = default;
};
