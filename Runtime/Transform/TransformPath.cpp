#include "Runtime/Transform/TransformPath.h"

#include <cstring>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/DynamicArray.h"

namespace
{
constexpr int kMaxPathSearchDepth = 2000;
// Shared by every search: a path cannot be made to recurse without end.
int s_PathSearchDepth = 0;

class PathSearchDepth
{
public:
    PathSearchDepth() { ++s_PathSearchDepth; }
    ~PathSearchDepth() { --s_PathSearchDepth; }
    bool TooDeep() const { return s_PathSearchDepth > kMaxPathSearchDepth; }
};

// Whether `name` is exactly the first `length` characters of the path component.
bool NameMatches(const char* name, const char* component, size_t length)
{
    return std::strlen(name) == length && std::strncmp(name, component, length) == 0;
}

size_t ComponentLength(const char* path)
{
    const char* slash = std::strchr(path, '/');
    return slash != nullptr ? size_t(slash - path) : std::strlen(path);
}

// The transform the path names from a candidate game object, or null.
Transform* MatchCandidate(GameObject& gameObject, const char* path, size_t length, bool absolute)
{
    if (!NameMatches(gameObject.GetName(), path, length))
        return nullptr;
    Transform* transform = gameObject.GetTransform();
    if (transform == nullptr || (absolute && transform->GetParent() != nullptr))
        return nullptr;
    if (path[length] == '\0' || path[length + 1] == '\0')
        return transform;
    return FindRelativeTransformWithPath(*transform, path + length + 1, true);
}

Transform* SearchList(const GameObjectManager::GameObjectList& list, const char* path, size_t length, bool absolute)
{
    for (GameObject* gameObject : list)
    {
        if (Transform* found = MatchCandidate(*gameObject, path, length, absolute))
            return found;
    }
    return nullptr;
}
} // namespace

core::string CalculateTransformPath(const Transform& transform, const Transform* root)
{
    dynamic_array<const Transform*> chain(kMemTempAlloc);
    for (const Transform* current = &transform; current != nullptr && current != root; current = current->GetParent())
        chain.push_back(current);
    core::string path;
    for (size_t i = chain.size(); i-- > 0;)
        AppendTransformPath(path, chain[i]->GetName());
    return path;
}

void AppendTransformPath(core::string& path, const char* name)
{
    if (!path.empty())
        path += "/";
    path += name;
}

Transform* FindRelativeTransformWithPath(Transform& start, const char* path, bool activeOnly)
{
    const PathSearchDepth depth;
    if (depth.TooDeep())
        return nullptr;
    if (path[0] == '\0')
        return &start;
    if (path[0] == '.' && path[1] == '.' && (path[2] == '\0' || path[2] == '/'))
    {
        Transform* parent = start.GetParent();
        if (path[2] == '\0' || parent == nullptr)
            return parent;
        return FindRelativeTransformWithPath(*parent, path + 3, false);
    }
    if (path[0] == '/')
        return FindActiveTransformWithPath(path);

    const size_t length = ComponentLength(path);
    for (Transform* child : start)
    {
        if (child == nullptr)
            continue;
        GameObject* gameObject = child->GetGameObjectPtr();
        if (activeOnly && (gameObject == nullptr || !gameObject->IsActive()))
            continue;
        if (!NameMatches(child->GetName(), path, length))
            continue;
        if (path[length] == '\0')
            return child;
        if (Transform* found = FindRelativeTransformWithPath(*child, path + length + 1, false))
            return found;
    }
    return nullptr;
}

Transform* FindActiveTransformWithPath(const char* path)
{
    const bool absolute = path[0] == '/';
    if (absolute)
        ++path;
    if (path[0] == '\0')
        return nullptr;
    const size_t length = ComponentLength(path);
    const GameObjectManager& manager = GetGameObjectManager();
    for (const auto& entry : manager.m_TaggedNodes)
    {
        if (Transform* found = SearchList(*entry.second, path, length, absolute))
            return found;
    }
    return SearchList(manager.m_ActiveNodes, path, length, absolute);
}

Transform* FindTransformWithName(Transform* start, const char* name)
{
    if (start == nullptr)
        return nullptr;
    dynamic_array<Transform*> pending(kMemTempAlloc);
    pending.push_back(start);
    while (!pending.empty())
    {
        Transform* transform = pending.back();
        pending.pop_back();
        if (std::strcmp(transform->GetName(), name) == 0)
            return transform;
        for (auto it = transform->end(); it != transform->begin();)
        {
            if (Transform* child = *--it)
                pending.push_back(child);
        }
    }
    return nullptr;
}
