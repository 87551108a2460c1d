#include "Runtime/Scripting/IScriptComponent.h"

namespace
{
IScriptComponent* s_ScriptComponent = nullptr;
} // namespace

IScriptComponent* GetIScriptComponent()
{
    return s_ScriptComponent;
}

void SetIScriptComponent(IScriptComponent* implementation)
{
    s_ScriptComponent = implementation;
}
