#include "Runtime/BaseClasses/GlobalGameManager.h"

#include "Runtime/BaseClasses/RegisterOxlenClass.h"

OXLEN_IMPLEMENT_OBJECT(GlobalGameManager, 6);
