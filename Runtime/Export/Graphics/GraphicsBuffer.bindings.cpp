#include "Runtime/Export/Graphics/GraphicsBuffer.bindings.h"

#include <algorithm>

#include "Runtime/Scripting/ScriptingExceptions.h"

namespace GraphicsBuffer_Bindings
{
size_t ValidateDataAccessSizeFromScript(const GraphicsBufferShape& buffer, size_t startIndex, size_t count,
                                        size_t elementSize, const char* functionName, ScriptingExceptionPtr* exception)
{
    const uint64_t stride = buffer.stride;
    if (stride == 0)
    {
        *exception = Scripting::CreateArgumentException("%s: Buffer stride is 0", functionName);
        return 0;
    }
    if ((buffer.target & kTargetIndex) != 0 && stride != 2 && stride != 4)
    {
        *exception = Scripting::CreateArgumentException("%s: Index Buffer stride should be 2 or 4 bytes", functionName);
        return 0;
    }
    const uint64_t element = elementSize;
    if (element == 0 || std::max(element, stride) % std::min(element, stride) != 0)
    {
        *exception = Scripting::CreateArgumentException(
            "%s: One of C# data stride (%zi bytes) and Buffer stride (%zi bytes) should be multiple of other.",
            functionName, size_t(element), size_t(stride));
        return 0;
    }
    const uint64_t offset = uint64_t(startIndex) * element;
    if (offset % stride != 0)
    {
        *exception = Scripting::CreateArgumentException(
            "%s: Buffer offset (%zi bytes) is not integer multiple of Buffer stride (%zi bytes).", functionName,
            size_t(offset), size_t(stride));
        return 0;
    }
    const uint64_t size = uint64_t(count) * element;
    const uint64_t bufferSize = uint64_t(buffer.count) * stride;
    if (offset + size > bufferSize)
    {
        *exception = Scripting::CreateArgumentException(
            "%s: Accessing %zi bytes at offset %zi for Buffer of size %zi bytes is not possible.", functionName,
            size_t(size), size_t(offset), size_t(bufferSize));
        return 0;
    }
    if (size % stride != 0)
    {
        *exception = Scripting::CreateArgumentException(
            "%s: Data size (%zi bytes) is not integer multiple of Buffer stride (%zi bytes).", functionName,
            size_t(size), size_t(stride));
        return 0;
    }
    return size_t(size);
}
} // namespace GraphicsBuffer_Bindings
