#include "Runtime/Input/InputManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/RegisterOxlenClass.h"

OXLEN_IMPLEMENT_OBJECT(InputManager, 13);

InputManager& GetInputManager()
{
    return *GetInputManagerPtr();
}

InputManager* GetInputManagerPtr()
{
    return static_cast<InputManager*>(GetManagerPtrFromContext(ManagerContext::kInputManager));
}
