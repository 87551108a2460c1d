#pragma once
// The internal calls of the script classes Oxlen.IO.LowLevel.Unsafe.AsyncReadManager, ReadHandle
// and FileHandle, over AsyncReadManagerManaged (Runtime/File/AsyncReadManagerManaged.h). Handles
// and fences travel by reference to their 16-byte layouts.
#include "Runtime/Scripting/InternalCallTable.h"

InternalCallTable GetAsyncReadManagerBindings();
