#pragma once
// Reading counts and strings from the raw stream into managed memory without trusting the data.
#include <cstddef>
#include <cstdint>

#include "Runtime/Scripting/ScriptingTypes.h"

class StreamedBinaryRead;

// A signed 32-bit count of elements of at least `elementBytes` bytes each. A negative count or one
// that claims more bytes than remain logs the corrupted-data error and puts the reader out of
// bounds; false then, and false when the reader already is.
bool ReadCheckedCount(StreamedBinaryRead& transfer, size_t elementBytes, int32_t& count);
// A string (byte count, UTF-8 bytes, alignment) as a new managed string; false when the data ended.
bool ReadManagedString(StreamedBinaryRead& transfer, ScriptingStringPtr& string);
