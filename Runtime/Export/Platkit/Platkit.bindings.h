#pragma once
// The native side of the script class Oxlen.Platkit.LowLevel.Binding: one internal call per
// platform-library function, each a thin forward. Errors travel in the error state that the script
// passes; records that the library takes or returns by value arrive by reference ("_Injected"). A
// missing record gives the library's invalid-argument error and no call; without an error state the
// call is refused. Any thread.
#include "Runtime/Scripting/InternalCallTable.h"

InternalCallTable GetPlatkitBindings();
