#pragma once
// The internal calls of the script class Oxlen.IO.LowLevel.Unsafe.AsyncReadManagerMetrics that
// switch collection, fetch the records (into a new array or a script's list, all or filtered),
// summarise them (the live ones or those a script passes back) and clear them, over the engine's read metrics
// (Runtime/File/AsyncReadManagerMetrics.h).
#include "Runtime/Scripting/InternalCallTable.h"

InternalCallTable GetAsyncReadManagerMetricsBindings();
