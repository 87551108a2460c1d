#include "Runtime/Input/InputManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/RegisterOxlenClass.h"
#include "Runtime/Serialize/TransferObject.h"

OXLEN_IMPLEMENT_OBJECT(InputManager, 13);

template <class TransferFunction>
void InputManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

OXLEN_IMPLEMENT_OBJECT_SERIALIZE(InputManager)

InputManager& GetInputManager()
{
    return *GetInputManagerPtr();
}

InputManager* GetInputManagerPtr()
{
    return static_cast<InputManager*>(GetManagerPtrFromContext(ManagerContext::kInputManager));
}
