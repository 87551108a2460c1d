#pragma once
// The one native search behind the component queries of scripts (GetComponent, GetComponents,
// GetComponentInChildren, GetComponentsInParent, TryGetComponent and their list-filling forms). The
// query type is a managed type object naming an engine component type, a script class or an
// interface; engine types are searched without leaving native code, and wrappers are made only for
// the components returned. Main thread.
#include "Runtime/Scripting/ScriptingTypes.h"

class GameObject;
class ScriptingExceptionPtr;

enum ScriptingGetComponentsDirection : int32_t
{
    kGetComponentsTowardsChildren = 0,
    kGetComponentsTowardsParents = 1,
};

struct ScriptingGetComponentsArgs
{
    GameObject* gameObject = nullptr;
    ScriptingSystemTypeObjectPtr type = nullptr;
    // The managed generic list to fill; null for a new array.
    ScriptingObjectPtr resultList;
    bool recursive = false;
    bool firstOnly = false;
    bool includeInactive = false;
    // Any other value searches nothing.
    int32_t direction = kGetComponentsTowardsChildren;
    // A new array's element class: the queried class, else the managed Component class.
    bool useSearchTypeAsArrayReturnType = false;
    // Not consulted by the search.
    bool reverse = false;
    bool mustBeEnabled = false;
};

// The wrapper of the first match (first only), a new array of every match (no list), or null: the
// list was filled, nothing matched, or an exception was left in the slot ("Type cannot be null.";
// a downward search through a hierarchy that is still loading).
ScriptingObjectPtr ScriptingGetComponentsOfTypeFromGameObject(const ScriptingGetComponentsArgs& args,
                                                              ScriptingExceptionPtr* exception);
// GetComponent of an engine type without the general search; other queries take the general one
// (first only, this game object, include inactive). The bool is not consulted.
ScriptingObjectPtr ScriptingGetComponentsOfTypeFromGameObjectFastPath(GameObject* gameObject,
                                                                      ScriptingSystemTypeObjectPtr type, bool,
                                                                      ScriptingExceptionPtr* exception);
