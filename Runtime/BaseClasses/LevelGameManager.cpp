#include "Runtime/BaseClasses/LevelGameManager.h"

#include "Runtime/BaseClasses/RegisterOxlenClass.h"

OXLEN_IMPLEMENT_OBJECT(LevelGameManager, 3);
