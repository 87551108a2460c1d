#pragma once
// The internal calls of the script class OxlenEngine.IO.File: the file accessor's counters, its
// zero-seek recording switch and its main-thread I/O restriction (Runtime/VirtualFileSystem/
// FileAccessor.h).
#include "Runtime/Scripting/InternalCallTable.h"

InternalCallTable GetFileBindings();
