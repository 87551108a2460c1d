#pragma once
// The internal calls of the script classes Oxlen.IO.Archive.ArchiveFileInterface, over the managed
// archive system (Runtime/VirtualFileSystem/Managed/ManagedArchiveSystem.h), and
// Oxlen.IO.LowLevel.Unsafe.VirtualFileSystem.
#include "Runtime/Scripting/InternalCallTable.h"

InternalCallTable GetArchiveFileInterfaceBindings();
