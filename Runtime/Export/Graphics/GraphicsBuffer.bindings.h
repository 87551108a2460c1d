#pragma once
// The check that the graphics-buffer internal calls make before a script reads or writes a buffer's
// data: the byte count to copy, or 0 with an ArgumentException naming the function. The graphics
// subsystem passes its buffer's element count, stride and target flags.
#include <cstddef>
#include <cstdint>

class ScriptingExceptionPtr;

// What the check reads of a graphics buffer.
struct GraphicsBufferShape
{
    size_t count;
    size_t stride;
    // Target bit 2: an index buffer.
    uint32_t target;
};

namespace GraphicsBuffer_Bindings
{
constexpr uint32_t kTargetIndex = 2;

size_t ValidateDataAccessSizeFromScript(const GraphicsBufferShape& buffer, size_t startIndex, size_t count,
                                        size_t elementSize, const char* functionName, ScriptingExceptionPtr* exception);
} // namespace GraphicsBuffer_Bindings
