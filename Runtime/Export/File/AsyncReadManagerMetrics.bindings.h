#pragma once
// The internal calls of the script class Oxlen.IO.LowLevel.Unsafe.AsyncReadManagerMetrics that
// switch collection and clear the records, over the engine's read metrics
// (Runtime/File/AsyncReadManagerMetrics.h).
#include "Runtime/Scripting/InternalCallTable.h"

InternalCallTable GetAsyncReadManagerMetricsBindings();
