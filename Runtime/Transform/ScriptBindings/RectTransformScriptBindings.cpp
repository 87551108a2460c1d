#include "Runtime/Transform/ScriptBindings/RectTransformScriptBindings.h"

#include "Runtime/Scripting/InstanceCall.h"
#include "Runtime/Scripting/Marshalling/CoreMirrors.h"
#include "Runtime/Transform/RectTransform.h"

namespace
{
using namespace Marshalling;
using UI::RectTransform;
using Self = ScriptingBackendNativeObjectPtrOpaque*;

// Vector getters and setters: (self, out) and (self, in); the setters' results stay native.
template <Vector2f (RectTransform::*Get)()>
void GetVector(const char* member, Self self, Vector2__& ret)
{
    CallOnInstance<RectTransform>(member, self,
                                  [&](RectTransform& rect, ScriptingExceptionPtr&) { Unmarshal(ret, (rect.*Get)()); });
}
template <Vector2f (RectTransform::*Get)() const>
void GetStoredVector(const char* member, Self self, Vector2__& ret)
{
    CallOnInstance<RectTransform>(member, self,
                                  [&](RectTransform& rect, ScriptingExceptionPtr&) { Unmarshal(ret, (rect.*Get)()); });
}
template <bool (RectTransform::*Set)(const Vector2f&)>
void SetVector(const char* member, Self self, const Vector2__& value)
{
    CallOnInstance<RectTransform>(
        member, self, [&](RectTransform& rect, ScriptingExceptionPtr&) { (rect.*Set)(MarshalValue<Vector2f>(value)); });
}

#define OXLEN_STORED_GETTER(name, member, getter)                                                                      \
    void RectTransform_CUSTOM_##name(Self self, Vector2__& ret)                                                        \
    {                                                                                                                  \
        GetStoredVector<&RectTransform::getter>(member, self, ret);                                                    \
    }
#define OXLEN_SETTER(name, member, setter)                                                                             \
    void RectTransform_CUSTOM_##name(Self self, const Vector2__& value)                                                \
    {                                                                                                                  \
        SetVector<&RectTransform::setter>(member, self, value);                                                        \
    }

OXLEN_STORED_GETTER(get_anchorMin_Injected, "get_anchorMin", GetAnchorMin)
OXLEN_SETTER(set_anchorMin_Injected, "set_anchorMin", SetAnchorMin)
OXLEN_STORED_GETTER(get_anchorMax_Injected, "get_anchorMax", GetAnchorMax)
OXLEN_SETTER(set_anchorMax_Injected, "set_anchorMax", SetAnchorMax)
OXLEN_SETTER(set_anchoredPosition_Injected, "set_anchoredPosition", SetAnchoredPosition)
OXLEN_STORED_GETTER(get_sizeDelta_Injected, "get_sizeDelta", GetSizeDelta)
OXLEN_SETTER(set_sizeDelta_Injected, "set_sizeDelta", SetSizeDelta)
OXLEN_STORED_GETTER(get_pivot_Injected, "get_pivot", GetPivot)
OXLEN_SETTER(set_pivot_Injected, "set_pivot", SetPivot)

#undef OXLEN_STORED_GETTER
#undef OXLEN_SETTER

// Vector2 anchoredPosition { get; }: a moved transform catches up first.
void RectTransform_CUSTOM_get_anchoredPosition_Injected(Self self, Vector2__& ret)
{
    GetVector<&RectTransform::GetAnchoredPosition>("get_anchoredPosition", self, ret);
}

// Rect rect { get; }: caught up and refreshed first.
void RectTransform_CUSTOM_get_rect_Injected(Self self, Rect__& ret)
{
    CallOnInstance<RectTransform>("get_rect", self,
                                  [&](RectTransform& rect, ScriptingExceptionPtr&) { Unmarshal(ret, rect.GetRect()); });
}

// Object drivenByObject { get; set; }, DrivenTransformProperties drivenProperties { get; set; }:
// nothing drives rect transforms in the player.
ScriptingBackendNativeObjectPtrOpaque* RectTransform_CUSTOM_get_drivenByObject(Self self)
{
    return CallOnInstance<RectTransform>("get_drivenByObject", self,
                                         [&](RectTransform& rect, ScriptingExceptionPtr&)
                                         { return Scripting::ScriptingWrapperFor(rect.GetDrivenByObject()); });
}
void RectTransform_CUSTOM_set_drivenByObject(Self self, Self value)
{
    CallOnInstance<RectTransform>(
        "set_drivenByObject", self,
        [&](RectTransform& rect, ScriptingExceptionPtr&)
        { rect.SetDrivenByObject(Scripting::GetCachedPtrFromScriptingWrapper(ScriptingObjectPtr(value))); });
}
int RectTransform_CUSTOM_get_drivenProperties(Self self)
{
    return CallOnInstance<RectTransform>("get_drivenProperties", self,
                                         [&](RectTransform& rect, ScriptingExceptionPtr&)
                                         { return static_cast<int>(rect.GetDrivenProperties()); });
}
void RectTransform_CUSTOM_set_drivenProperties(Self self, int value)
{
    CallOnInstance<RectTransform>("set_drivenProperties", self,
                                  [&](RectTransform& rect, ScriptingExceptionPtr&)
                                  { rect.SetDrivenProperties(static_cast<uint32_t>(value)); });
}

// void ForceUpdateRectTransforms(): every moved rect transform, not only this one.
void RectTransform_CUSTOM_ForceUpdateRectTransforms(Self self)
{
    CallOnInstance<RectTransform>("ForceUpdateRectTransforms", self,
                                  [&](RectTransform&, ScriptingExceptionPtr&)
                                  { RectTransform::UpdateIfTransformDispatchIsDirty(); });
}

#define OXLEN_RECT_CALL(name) OXLEN_INTERNAL_CALL("OxlenEngine.RectTransform::" #name, RectTransform_CUSTOM_##name)

const InternalCallEntry kRectTransformBindings[] = {
    OXLEN_RECT_CALL(get_rect_Injected),
    OXLEN_RECT_CALL(get_anchorMin_Injected),
    OXLEN_RECT_CALL(set_anchorMin_Injected),
    OXLEN_RECT_CALL(get_anchorMax_Injected),
    OXLEN_RECT_CALL(set_anchorMax_Injected),
    OXLEN_RECT_CALL(get_anchoredPosition_Injected),
    OXLEN_RECT_CALL(set_anchoredPosition_Injected),
    OXLEN_RECT_CALL(get_sizeDelta_Injected),
    OXLEN_RECT_CALL(set_sizeDelta_Injected),
    OXLEN_RECT_CALL(get_pivot_Injected),
    OXLEN_RECT_CALL(set_pivot_Injected),
    OXLEN_RECT_CALL(get_drivenByObject),
    OXLEN_RECT_CALL(set_drivenByObject),
    OXLEN_RECT_CALL(get_drivenProperties),
    OXLEN_RECT_CALL(set_drivenProperties),
    OXLEN_RECT_CALL(ForceUpdateRectTransforms),
};
static_assert(sizeof(kRectTransformBindings) / sizeof(kRectTransformBindings[0]) == 16);

#undef OXLEN_RECT_CALL
} // namespace

InternalCallTable GetRectTransformBindings()
{
    return MakeInternalCallTable(kRectTransformBindings);
}
