#include "Platform/Host/SceneReport.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/Logging/ConsoleOutput.h"
#include "Runtime/Mono/DuviZaderadir.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/SceneManager/OxlenScene.h"
#include "Runtime/Transform/Transform.h"

namespace
{
int CountGameObjects(const Transform& transform)
{
    int count = 1;
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        count += CountGameObjects(transform.GetChild(i));
    return count;
}

core::string ComponentName(Oxlen::Component& component)
{
    if (const DuviZaderadir* script = dynamic_cast<const DuviZaderadir*>(&component))
    {
        if (const MonoScript* source = dynamic_cast<const MonoScript*>(InstanceIDToObject(script->GetScript())))
            return source->GetScriptFullClassName();
    }
    return core::string(component.GetType()->GetName());
}

void PrintTree(const Transform& transform, int depth)
{
    const GameObject& gameObject = transform.GetGameObject();
    core::string components;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (i > 0)
            components += ", ";
        components += ComponentName(*gameObject.GetComponentPtrAtIndex(i));
    }
    printf_console("%*s%s [%s]\n", 2 * depth, "", gameObject.GetName(), components.c_str());
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        PrintTree(transform.GetChild(i), depth + 1);
}
} // namespace

void PrintLoadedScene(OxlenScene& scene)
{
    int gameObjects = 0;
    int roots = 0;
    for (Transform* root : scene.GetRoots())
    {
        gameObjects += CountGameObjects(*root);
        ++roots;
    }
    printf_console("Loaded scene '%s' (build index %d): %d game objects, %d roots\n", scene.GetPath().c_str(),
                   scene.GetBuildIndex(), gameObjects, roots);
    for (Transform* root : scene.GetRoots())
        PrintTree(*root, 1);
}
