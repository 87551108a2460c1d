#include "Runtime/BaseClasses/EditorExtension.h"

#include "Runtime/BaseClasses/RegisterOxlenClass.h"

OXLEN_IMPLEMENT_OBJECT(EditorExtension, 18);
