#pragma once
// IManagedObjectHost: the side of an engine object that carries a managed instance (a script
// component). Its type registers a ManagedObjectHostAttribute whose accessor yields this interface.
#include "Runtime/Scripting/ScriptingTypes.h"

class Object;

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

protected:
    ~IManagedObjectHost() = default;
};
