#include "Runtime/Misc/RuntimeInitializeOnLoadManager.h"

#include "Runtime/BaseClasses/RegisterOxlenClass.h"

OXLEN_IMPLEMENT_OBJECT(RuntimeInitializeOnLoadManager, 300);
