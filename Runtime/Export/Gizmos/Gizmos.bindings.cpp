#include "Runtime/Export/Gizmos/Gizmos.bindings.h"

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Scripting/ScriptingBindings.h"

namespace
{
using ObjectArgument = ScriptingBackendNativeObjectPtrOpaque*;

void Gizmos_CUSTOM_DrawLine_Injected(const Vector3f&, const Vector3f&)
{
    OXLEN_SCRIPTING_GUARD("DrawLine");
}

void Gizmos_CUSTOM_DrawLineStrip(const Vector3f*, int, unsigned char)
{
    OXLEN_SCRIPTING_GUARD("DrawLineStrip");
}

void Gizmos_CUSTOM_DrawLineList(const Vector3f*, int)
{
    OXLEN_SCRIPTING_GUARD("DrawLineList");
}

void Gizmos_CUSTOM_DrawWireSphere_Injected(const Vector3f&, float)
{
    OXLEN_SCRIPTING_GUARD("DrawWireSphere");
}

void Gizmos_CUSTOM_DrawSphere_Injected(const Vector3f&, float)
{
    OXLEN_SCRIPTING_GUARD("DrawSphere");
}

void Gizmos_CUSTOM_DrawWireCube_Injected(const Vector3f&, const Vector3f&)
{
    OXLEN_SCRIPTING_GUARD("DrawWireCube");
}

void Gizmos_CUSTOM_DrawCube_Injected(const Vector3f&, const Vector3f&)
{
    OXLEN_SCRIPTING_GUARD("DrawCube");
}

void Gizmos_CUSTOM_DrawMesh_Injected(ObjectArgument, int, const Vector3f&, const Quaternionf&, const Vector3f&)
{
    OXLEN_SCRIPTING_GUARD("DrawMesh");
}

void Gizmos_CUSTOM_DrawWireMesh_Injected(ObjectArgument, int, const Vector3f&, const Quaternionf&, const Vector3f&)
{
    OXLEN_SCRIPTING_GUARD("DrawWireMesh");
}

void Gizmos_CUSTOM_DrawIcon_Injected(const Vector3f&, ScriptingBackendNativeStringPtrOpaque*, unsigned char,
                                     const ColorRGBAf&)
{
    OXLEN_SCRIPTING_GUARD("DrawIcon");
}

void Gizmos_CUSTOM_DrawGUITexture_Injected(const Rectf&, ObjectArgument, int, int, int, int, ObjectArgument)
{
    OXLEN_SCRIPTING_GUARD("DrawGUITexture");
}

void Gizmos_CUSTOM_DrawFrustum_Injected(const Vector3f&, float, float, float, float)
{
    OXLEN_SCRIPTING_GUARD("DrawFrustum");
}

void Gizmos_Get_Custom_PropColor_Injected(ColorRGBAf& ret)
{
    OXLEN_SCRIPTING_GUARD("get_color");
    // White as the 8-bit colour it would be stored as.
    const ColorRGBA32 white(255, 255, 255, 255);
    ret = ColorRGBAf(white.r / 255.0f, white.g / 255.0f, white.b / 255.0f, white.a / 255.0f);
}

void Gizmos_Set_Custom_PropColor_Injected(const ColorRGBAf&)
{
    OXLEN_SCRIPTING_GUARD("set_color");
}

void Gizmos_Get_Custom_PropMatrix_Injected(Matrix4x4f& ret)
{
    OXLEN_SCRIPTING_GUARD("get_matrix");
    ret = Matrix4x4f::identity;
}

void Gizmos_Set_Custom_PropMatrix_Injected(const Matrix4x4f&)
{
    OXLEN_SCRIPTING_GUARD("set_matrix");
}

ScriptingBackendNativeObjectPtrOpaque* Gizmos_Get_Custom_PropExposure()
{
    OXLEN_SCRIPTING_GUARD("get_exposure");
    return nullptr;
}

void Gizmos_Set_Custom_PropExposure(ObjectArgument)
{
    OXLEN_SCRIPTING_GUARD("set_exposure");
}

float Gizmos_Get_Custom_PropProbeSize()
{
    OXLEN_SCRIPTING_GUARD("get_probeSize");
    return 0.0f;
}

void* OxlenEventQueueSystem_CUSTOM_GetGlobalEventQueue()
{
    OXLEN_SCRIPTING_GUARD("GetGlobalEventQueue");
    return nullptr;
}

const InternalCallEntry kGizmosBindings[] = {
    OXLEN_INTERNAL_CALL("OxlenEngine.Gizmos::DrawLine_Injected", Gizmos_CUSTOM_DrawLine_Injected),
    OXLEN_INTERNAL_CALL("OxlenEngine.Gizmos::DrawLineStrip", Gizmos_CUSTOM_DrawLineStrip),
    OXLEN_INTERNAL_CALL("OxlenEngine.Gizmos::DrawLineList", Gizmos_CUSTOM_DrawLineList),
    OXLEN_INTERNAL_CALL("OxlenEngine.Gizmos::DrawWireSphere_Injected", Gizmos_CUSTOM_DrawWireSphere_Injected),
    OXLEN_INTERNAL_CALL("OxlenEngine.Gizmos::DrawSphere_Injected", Gizmos_CUSTOM_DrawSphere_Injected),
    OXLEN_INTERNAL_CALL("OxlenEngine.Gizmos::DrawWireCube_Injected", Gizmos_CUSTOM_DrawWireCube_Injected),
    OXLEN_INTERNAL_CALL("OxlenEngine.Gizmos::DrawCube_Injected", Gizmos_CUSTOM_DrawCube_Injected),
    OXLEN_INTERNAL_CALL("OxlenEngine.Gizmos::DrawMesh_Injected", Gizmos_CUSTOM_DrawMesh_Injected),
    OXLEN_INTERNAL_CALL("OxlenEngine.Gizmos::DrawWireMesh_Injected", Gizmos_CUSTOM_DrawWireMesh_Injected),
    OXLEN_INTERNAL_CALL("OxlenEngine.Gizmos::DrawIcon_Injected", Gizmos_CUSTOM_DrawIcon_Injected),
    OXLEN_INTERNAL_CALL("OxlenEngine.Gizmos::DrawGUITexture_Injected", Gizmos_CUSTOM_DrawGUITexture_Injected),
    OXLEN_INTERNAL_CALL("OxlenEngine.Gizmos::DrawFrustum_Injected", Gizmos_CUSTOM_DrawFrustum_Injected),
    OXLEN_INTERNAL_CALL("OxlenEngine.Gizmos::get_color_Injected", Gizmos_Get_Custom_PropColor_Injected),
    OXLEN_INTERNAL_CALL("OxlenEngine.Gizmos::set_color_Injected", Gizmos_Set_Custom_PropColor_Injected),
    OXLEN_INTERNAL_CALL("OxlenEngine.Gizmos::get_matrix_Injected", Gizmos_Get_Custom_PropMatrix_Injected),
    OXLEN_INTERNAL_CALL("OxlenEngine.Gizmos::set_matrix_Injected", Gizmos_Set_Custom_PropMatrix_Injected),
    OXLEN_INTERNAL_CALL("OxlenEngine.Gizmos::get_exposure", Gizmos_Get_Custom_PropExposure),
    OXLEN_INTERNAL_CALL("OxlenEngine.Gizmos::set_exposure", Gizmos_Set_Custom_PropExposure),
    OXLEN_INTERNAL_CALL("OxlenEngine.Gizmos::get_probeSize", Gizmos_Get_Custom_PropProbeSize),
};

const InternalCallEntry kOxlenEventQueueSystemBindings[] = {
    OXLEN_INTERNAL_CALL("OxlenEngine.OxlenEventQueueSystem::GetGlobalEventQueue",
                        OxlenEventQueueSystem_CUSTOM_GetGlobalEventQueue),
};
} // namespace

InternalCallTable GetGizmosBindings()
{
    return MakeInternalCallTable(kGizmosBindings);
}

InternalCallTable GetOxlenEventQueueSystemBindings()
{
    return MakeInternalCallTable(kOxlenEventQueueSystemBindings);
}
