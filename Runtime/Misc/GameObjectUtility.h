#pragma once
// Operations on whole game objects: adding a component with everything it requires (refusals come
// back as text in an optional error string, and nothing is logged), creating game objects with
// listed components, the removal and destruction checks, destroying a game object with its subtree
// through one deletion batch, component searches through the hierarchy, hierarchy paths and tags
// from text. Main thread.
#include <cstdarg>
#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/DynamicArray.h"

class GameObject;
class MessageIdentifier;
class Object;
class Transform;
struct BatchDelete;
struct MessageData;
namespace Oxlen
{
class Component;
class Type;
} // namespace Oxlen

// Hide flag of an object that may not be destroyed now (set during SmartResetObject).
inline constexpr uint32_t kHideFlagDontAllowDestruction = 0x40;

// Adds type and, before it, every component it requires that the game object lacks. Returns the
// component of type, or null; `added` receives every component added (null for a failed one).
Oxlen::Component* AddComponent(GameObject& go, const Oxlen::Type* type, core::string* error,
                               dynamic_array<Oxlen::Component*>* added = nullptr);
// A component of the native type bound to the script class (null: none); a script host is checked
// against its script and gets the components its script class requires, before it.
Oxlen::Component* AddComponent(GameObject& go, const Oxlen::Type* type, ScriptingClassPtr scriptClass,
                               core::string* error, dynamic_array<Oxlen::Component*>* added = nullptr);
// By class name; a leading "OxlenEngine." is ignored.
Oxlen::Component* AddComponent(GameObject& go, const char* className, core::string* error,
                               dynamic_array<Oxlen::Component*>* added = nullptr);
// Names up to a null pointer; each failure is logged as an error and the rest are still added.
void AddComponents(GameObject& go, const char* firstName, ...);
void AddComponentsFromVAList(GameObject& go, const char* firstName, va_list names);

bool CanAddComponent(GameObject& go, const Oxlen::Type* type);
int CountDerivedComponents(const GameObject& go, const Oxlen::Type* type);
// The first component whose class derives from a class that conflicts with type; null when none.
Oxlen::Component* FindConflictingComponent(const GameObject& go, const Oxlen::Type* type);

// Produced, given an instance id, activated under the name, then the listed components (up to a
// null pointer) added.
GameObject* CreateGameObject(const core::string& name, const char* firstComponent, ...);
GameObject* CreateGameObjectWithVAList(const core::string& name, const char* firstComponent, va_list components);
// Without `activate` the game object stays self-inactive.
GameObject* CreateGameObjectWithHideFlags(const core::string& name, bool activate, uint32_t hideFlags,
                                          const char* firstComponent, ...);
void ActivateGameObject(GameObject& go, const core::string& name);

bool CanRemoveComponent(Oxlen::Component& component, core::string* error);
// Whether the component may go when `replacement` (may be null) takes its place: requirements that
// the replacement satisfies do not count.
bool CanReplaceComponent(Oxlen::Component& component, const Oxlen::Type* replacement, core::string* error);
core::string GetComponentOrScriptName(Oxlen::Component& component);
// The component's managed class (its script's class for a script host, else the class registered
// for its native type) is the class or derives from it; false when either is null.
bool IsComponentSubclassOfMonoClass(Oxlen::Component& component, ScriptingClassPtr klass);

// False, with an error, for an object marked as not destroyable (during SmartResetObject).
bool CheckAllowDestruction(Object* object);
// False, with an error, when the object may not be destroyed now.
bool CanDestroyObject(Object* object, bool force);
void DestroyObjectHighLevel(Object* object, bool force = false);
void DestroyObjectHighLevel_Internal(Object* object, bool flag);
// Appends the subtree to the batch, deepest first, each game object after its components.
void DestroyGameObjectRecursive(GameObject& go, BatchDelete& batch);
// Commits a full batch and opens a new one first.
void AddToBatchDeleteAndMakeUnpersistent(Object& object, BatchDelete& batch);

// To every game object that is active when its turn comes; game objects the handlers destroy are
// skipped.
void SendMessageToEveryone(const MessageIdentifier& message, MessageData data);

// The earliest-linked active game object with the tag; null for tag 0 (untagged) and unused tags.
GameObject* FindGameObjectWithTag(unsigned tag);
// Every active game object with the tag, appended in link order.
void FindGameObjectsWithTag(unsigned tag, dynamic_array<GameObject*>& out);

// Components derived from type, the game object's first, then its children's in child order.
void GetComponentsInChildren(const GameObject& go, bool includeInactive, const Oxlen::Type* type,
                             dynamic_array<Oxlen::Component*>& out);
// The first component derived from type on the game object or up its parents.
Oxlen::Component* FindAncestorComponentImpl(GameObject& go, const Oxlen::Type* type);
Transform* GetTransformFromComponentOrGameObject(const Object* object);

// "Root/Child/Object"; empty for anything but a game object with a transform or its component.
core::string GetSceneHierarchyPath(const Object* object);
core::string GetSceneHierarchyPathDescriptive(const Object* object);
core::string OxlenObjectToString(Object* object);

// The tag number of the name; 0xFFFFFFFF, with an error tagged with the object's id, for an empty
// or undefined name.
uint32_t ExtractTagErroringObject(const core::string& name, Object* object);

// Reset and SmartReset while the object may not be destroyed, then AwakeFromLoad.
void SmartResetObject(Object& object);
