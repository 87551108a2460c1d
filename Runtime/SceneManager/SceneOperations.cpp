#include "Runtime/SceneManager/SceneOperations.h"

namespace
{
ISceneOperations* s_SceneOperations = nullptr;
}

ISceneOperations* GetISceneOperations()
{
    return s_SceneOperations;
}

void SetISceneOperations(ISceneOperations* operations)
{
    s_SceneOperations = operations;
}
