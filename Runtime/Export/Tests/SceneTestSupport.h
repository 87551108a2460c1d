#pragma once
// Shared by the tests of scene scripting and of the scene manager's managed hooks: a scene as
// scripts pass it, the signatures of the scene internal calls, and what the stand-in's managed
// scene manager recorded of its hooks.
#include <cstdint>

#include "Runtime/Export/SceneManager/SceneServices.h"
#include "Runtime/Scripting/NatrunBinding.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingTypes.h"

struct SceneHandle
{
    int32_t m_Handle;
};

using SceneHandleQuery = unsigned char(int);
using SceneHandleNumber = int(int);
using SceneHandleString = ScriptingBackendNativeStringPtrOpaque*(int);
using SceneSetHandleString = void(int, ScriptingBackendNativeStringPtrOpaque*);
using SceneRootsCall = void(int, ScriptingBackendNativeObjectPtrOpaque*);
using SceneCountCall = int();
using SceneByIndexCall = void(int, SceneHandle&);
using SceneByTextCall = void(ScriptingBackendNativeStringPtrOpaque*, SceneHandle&);
using SceneMergeCall = void(const SceneHandle&, const SceneHandle&);
using SceneMoveCall = void(ScriptingBackendNativeObjectPtrOpaque*, const SceneHandle&);
using SceneUnloadCall = unsigned char(const SceneHandle&, int);
using SceneUnloadAsyncCall = ScriptingBackendNativeObjectPtrOpaque*(const SceneHandle&, int);
using SceneUnloadByNameCall = ScriptingBackendNativeObjectPtrOpaque*(ScriptingBackendNativeStringPtrOpaque*, int,
                                                                     unsigned char, int, unsigned char&);
using SceneCreateCall = void(ScriptingBackendNativeStringPtrOpaque*, const CreateSceneParameters&, SceneHandle&);
using SceneSetActiveCall = unsigned char(const SceneHandle&);
using SceneIndexOfPathCall = int(ScriptingBackendNativeStringPtrOpaque*);
using SceneDestroyCall = void(void*);

// A static of the stand-in's managed SceneManager, where its hooks keep how often each ran and the
// scene handles (and loading mode) they were last given.
inline int32_t SceneManagerHookStatic(const char* name)
{
    ScriptingClassPtr klass =
        scripting_class_from_fullname("OxlenEngine.CoreModule.dll", "OxlenEngine.SceneManagement", "SceneManager");
    int32_t value = 0;
    NatrunBinding::natrun_field_static_get_value(scripting_class_get_field_from_name(klass, name), &value);
    return value;
}
