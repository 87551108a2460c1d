#include "Runtime/Graphics/Texture2D.h"

#include "Runtime/BaseClasses/RegisterOxlenClass.h"

OXLEN_IMPLEMENT_OBJECT(Texture2D, 28);
