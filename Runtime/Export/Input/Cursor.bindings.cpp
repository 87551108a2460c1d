#include "Runtime/Export/Input/Cursor.bindings.h"

#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Input/Cursor.h"
#include "Runtime/Scripting/ScriptingBindings.h"

namespace
{
using namespace Marshalling;

// static void Cursor.SetCursor(Texture2D texture, Vector2 hotspot, CursorMode cursorMode)
void Cursor_CUSTOM_SetCursor_Injected(ScriptingBackendNativeObjectPtrOpaque* texture_, const Vector2f& hotspot,
                                      int cursorMode)
{
    OXLEN_SCRIPTING_GUARD("SetCursor");
    EngineObjectHolder<Object> texture(texture_);
    // A wrapper whose object is gone, or is no 2D texture, sets no texture.
    Object* object = texture.Resolve();
    Texture2D* native = object != nullptr && object->IsDerivedFrom<Texture2D>() ? static_cast<Texture2D*>(object)
                                                                                : nullptr;
    Cursors::SetCursor(native, hotspot, CursorMode(cursorMode));
}

// static bool Cursor.visible { get; }: the cursor is always shown on this platform.
unsigned char Cursor_Get_Custom_PropVisible()
{
    OXLEN_SCRIPTING_GUARD("get_visible");
    return 1;
}

// static bool Cursor.visible { set; }: nothing to hide on this platform.
void Cursor_Set_Custom_PropVisible(unsigned char)
{
    OXLEN_SCRIPTING_GUARD("set_visible");
}

// static CursorLockMode Cursor.lockState { get; }
int Cursor_Get_Custom_PropLockState()
{
    OXLEN_SCRIPTING_GUARD("get_lockState");
    return Cursors::GetLockCursor();
}

// static CursorLockMode Cursor.lockState { set; }
void Cursor_Set_Custom_PropLockState(int value)
{
    OXLEN_SCRIPTING_GUARD("set_lockState");
    Cursors::SetLockCursor(CursorLockMode(value));
}

const InternalCallEntry kCursorBindings[] = {
    OXLEN_INTERNAL_CALL("OxlenEngine.Cursor::SetCursor_Injected", Cursor_CUSTOM_SetCursor_Injected),
    OXLEN_INTERNAL_CALL("OxlenEngine.Cursor::get_visible", Cursor_Get_Custom_PropVisible),
    OXLEN_INTERNAL_CALL("OxlenEngine.Cursor::set_visible", Cursor_Set_Custom_PropVisible),
    OXLEN_INTERNAL_CALL("OxlenEngine.Cursor::get_lockState", Cursor_Get_Custom_PropLockState),
    OXLEN_INTERNAL_CALL("OxlenEngine.Cursor::set_lockState", Cursor_Set_Custom_PropLockState),
};
} // namespace

InternalCallTable GetCursorBindings()
{
    return MakeInternalCallTable(kCursorBindings);
}
