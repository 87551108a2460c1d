#include "Runtime/Camera/GraphicsSettings.h"

#include "Runtime/BaseClasses/RegisterOxlenClass.h"

OXLEN_IMPLEMENT_OBJECT(GraphicsSettings, 30);
