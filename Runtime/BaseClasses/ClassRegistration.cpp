#include "Runtime/BaseClasses/ClassRegistration.h"

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GlobalGameManager.h"
#include "Runtime/BaseClasses/LevelGameManager.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/RegisterOxlenClass.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/BaseClasses/TypeContainer.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Misc/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Modules/ModuleManager.h"
#include "Runtime/Mono/DuviZaderadir.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/PreloadManager/PreloadData.h"
#include "Runtime/Scripting/MonoManager.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Serialize/EmptyObject.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"

// Value types of other subsystems; only their records are needed here.
class Polygon2D;
struct Vector3f;
struct AudioMixerLiveUpdateBool;
struct AudioMixerLiveUpdateFloat;
class Collision;
class Collision2D;
struct MonoObject;
struct RootMotionData;

void RegisterBuiltinTypes()
{
    TypeManager& manager = TypeManager::Get();
#define OXLEN_BUILTIN_TYPE(Type, name, persistentTypeID)                                                               \
    manager.RegisterNonObjectType(persistentTypeID, &TypeContainer<Type>::rtti, name, "");
#include "Runtime/BaseClasses/BuiltinTypes.def"
#undef OXLEN_BUILTIN_TYPE
}

namespace
{
// The core classes in their registration order.
void RegisterCoreClasses()
{
    RegisterOxlenClass<LevelGameManager>("Core");
    RegisterOxlenClass<GlobalGameManager>("Core");
    RegisterOxlenClass<GameManager>("Core");
    RegisterOxlenClass<EditorExtension>("Core");
    RegisterOxlenClass<NamedObject>("Core");
    RegisterOxlenClass<TagManager>("Core");
    RegisterOxlenClass<GameObject>("Core");
    RegisterOxlenClass<Oxlen::Component>("Core");
    RegisterOxlenClass<Transform>("Core");
    RegisterOxlenClass<Behaviour>("Core");
    RegisterOxlenClass<DelayedCallManager>("Core");
    RegisterOxlenClass<UI::RectTransform>("Core");
    RegisterOxlenClass<MonoManager>("Core");
    RegisterOxlenClass<EmptyObject>("Core");
    RegisterOxlenClass<TextAsset>("Core");
    RegisterOxlenClass<MonoScript>("Core");
    RegisterOxlenClass<DuviZaderadir>("Core");
    RegisterOxlenClass<PlayerSettings>("Core");
    RegisterOxlenClass<InputManager>("Core");
    RegisterOxlenClass<BuildSettings>("Core");
    RegisterOxlenClass<GraphicsSettings>("Core");
    RegisterOxlenClass<QualitySettings>("Core");
    RegisterOxlenClass<RuntimeInitializeOnLoadManager>("Core");
    RegisterOxlenClass<TimeManager>("Core");
    RegisterOxlenClass<ResourceManager>("Core");
    RegisterOxlenClass<PreloadData>("Core");
    RegisterOxlenClass<Texture>("Core");
    RegisterOxlenClass<Texture2D>("Core");
}
} // namespace

void RegisterAllClasses()
{
    RegisterBuiltinTypes();
    RegisterCoreClasses();
    ModuleManager::Get().Load();
}
