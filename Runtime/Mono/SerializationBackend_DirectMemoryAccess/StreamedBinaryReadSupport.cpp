#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/StreamedBinaryReadSupport.h"

#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"
#include "Runtime/Utilities/DynamicArray.h"

bool ReadCheckedCount(StreamedBinaryRead& transfer, size_t elementBytes, int32_t& count)
{
    CachedReader& reader = transfer.GetCachedReader();
    int32_t stored = 0;
    reader.Read(&stored, sizeof(stored));
    if (reader.IsOutOfBounds())
        return false;
    const size_t remaining = reader.GetRemainingBytes();
    // Both factors are below 2^32: the product fits.
    if (stored < 0 || size_t(stored) * elementBytes > remaining)
    {
        reader.OutOfBoundsError(reader.GetPosition(), stored < 0 ? remaining + 1 : size_t(stored) * elementBytes);
        return false;
    }
    count = stored;
    return true;
}

bool ReadManagedString(StreamedBinaryRead& transfer, ScriptingStringPtr& string)
{
    int32_t length = 0;
    if (!ReadCheckedCount(transfer, 1, length))
        return false;
    CachedReader& reader = transfer.GetCachedReader();
    // Most stored strings are short: no heap buffer for them.
    char local[256];
    dynamic_array<char> heap(kMemTempAlloc);
    char* bytes = local;
    if (size_t(length) > sizeof(local))
    {
        heap.resize_uninitialized(size_t(length));
        bytes = heap.data();
    }
    // An empty string may end the data, where the cursor stands in the null block past the end.
    if (length != 0)
        reader.Read(bytes, size_t(length));
    transfer.Align();
    if (reader.IsOutOfBounds())
        return false;
    string = scripting_string_new(bytes, unsigned(length));
    return true;
}
