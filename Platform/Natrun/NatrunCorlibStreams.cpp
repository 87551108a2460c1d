// System.IO.Stream, the abstract stream the engine reads managed streams through (Read, Seek and
// Length), and System.IO.MemoryStream over a byte array, so that scripts and tests can hand the
// engine a stream without a class of their own.
#include <algorithm>
#include <cstring>

#include "Platform/Natrun/NatrunExports.h"
#include "Platform/Natrun/NatrunObjects.h"
#include "Platform/Natrun/NatrunRuntime.h"

namespace natrun
{
namespace
{
constexpr uint32_t kPublic = kNatrunTypeAttributePublic;
constexpr uint32_t kPublicAbstract = kNatrunTypeAttributePublic | kNatrunTypeAttributeAbstract;
constexpr uint32_t kAbstractMethod =
    kNatrunMethodAttributePublic | kNatrunMethodAttributeVirtual | kNatrunMethodAttributeAbstract;
constexpr uint32_t kOverride = kNatrunMethodAttributePublic | kNatrunMethodAttributeVirtual;

// The fields as AddField lays them out after the header.
struct NatrunMemoryStream : NatrunObject
{
    NatrunArray* buffer;
    int32_t position;
    int32_t length;
};
static_assert(offsetof(NatrunMemoryStream, buffer) == 16 && offsetof(NatrunMemoryStream, position) == 24 &&
              offsetof(NatrunMemoryStream, length) == 28);

[[noreturn]] void RaiseStreamError(const char* name, const char* message)
{
    Raise(NewExceptionByName(name[0] == 'I' ? "System.IO" : "System", name, message));
}

template <typename T>
NatrunObject* BoxStreamValue(NatrunClass* klass, T value)
{
    return natrun_value_box(klass, &value);
}

NatrunObject* IOExceptionConstructor(const NatrunMethod*, void*, void**)
{
    return nullptr;
}

NatrunObject* MemoryStreamConstructor(const NatrunMethod*, void* self, void** arguments)
{
    NatrunArray* buffer = static_cast<NatrunArray*>(arguments[0]);
    if (buffer == nullptr)
        RaiseStreamError("ArgumentNullException", "buffer");
    NatrunMemoryStream* stream = static_cast<NatrunMemoryStream*>(self);
    stream->buffer = buffer;
    stream->position = 0;
    stream->length = int32_t(std::min<uintptr_t>(buffer->length, INT32_MAX));
    return nullptr;
}

// Read(byte[] buffer, int offset, int count): what is left, up to count bytes, at the offset.
NatrunObject* MemoryStreamRead(const NatrunMethod*, void* self, void** arguments)
{
    NatrunMemoryStream* stream = static_cast<NatrunMemoryStream*>(self);
    NatrunArray* target = static_cast<NatrunArray*>(arguments[0]);
    const int32_t offset = *static_cast<const int32_t*>(arguments[1]);
    const int32_t count = *static_cast<const int32_t*>(arguments[2]);
    if (target == nullptr)
        RaiseStreamError("ArgumentNullException", "buffer");
    if (offset < 0 || count < 0 || uint64_t(offset) + uint64_t(count) > target->length)
        RaiseStreamError("ArgumentException", "Offset and length were out of bounds for the array.");
    const int32_t available = std::max(0, stream->length - stream->position);
    const int32_t copied = std::min(count, available);
    if (copied > 0)
        memcpy(static_cast<uint8_t*>(ArrayData(target)) + offset,
               static_cast<const uint8_t*>(ArrayData(stream->buffer)) + stream->position, size_t(copied));
    stream->position += copied;
    return BoxStreamValue<int32_t>(State().classes.int32, copied);
}

// Seek(long offset, SeekOrigin origin): from the start (0), the position (1) or the end (2).
NatrunObject* MemoryStreamSeek(const NatrunMethod*, void* self, void** arguments)
{
    NatrunMemoryStream* stream = static_cast<NatrunMemoryStream*>(self);
    const int64_t offset = *static_cast<const int64_t*>(arguments[0]);
    const int32_t origin = *static_cast<const int32_t*>(arguments[1]);
    if (origin < 0 || origin > 2)
        RaiseStreamError("ArgumentException", "Invalid seek origin.");
    const int64_t base = origin == 0 ? 0 : origin == 1 ? stream->position : stream->length;
    if (offset > INT32_MAX - base)
        RaiseStreamError("ArgumentOutOfRangeException", "offset");
    if (base + offset < 0)
        RaiseStreamError("IOException", "An attempt was made to move the position before the beginning of the stream.");
    stream->position = int32_t(base + offset);
    return BoxStreamValue<int64_t>(State().classes.int64, stream->position);
}

NatrunObject* MemoryStreamLength(const NatrunMethod*, void* self, void**)
{
    return BoxStreamValue<int64_t>(State().classes.int64, static_cast<NatrunMemoryStream*>(self)->length);
}
} // namespace

void CreateCorlibStreams(NatrunImage* image, const CorlibClasses& classes)
{
    NatrunClass* system = FindClass(image, "System", "SystemException");
    NatrunClass* ioException = CreateClass(image, "System.IO", "IOException", system,
                                           kPublic | kNatrunTypeAttributeSerializable);
    AddMethod(ioException, ".ctor", IOExceptionConstructor, kNatrunMethodAttributePublic, nullptr, 0, nullptr, nullptr);
    const NatrunType* int32 = &classes.int32->byValue;
    const NatrunType* int64 = &classes.int64->byValue;
    const NatrunType* bytes = &ArrayClass(classes.byte, 1)->byValue;
    const NatrunType* readParameters[] = {bytes, int32, int32};
    const char* const readNames[] = {"buffer", "offset", "count"};
    const NatrunType* seekParameters[] = {int64, int32};
    const char* const seekNames[] = {"offset", "origin"};

    NatrunClass* stream = CreateClass(image, "System.IO", "Stream", classes.object, kPublicAbstract);
    AddMethod(stream, "Read", nullptr, kAbstractMethod, int32, 3, readParameters, readNames);
    AddMethod(stream, "Seek", nullptr, kAbstractMethod, int64, 2, seekParameters, seekNames);
    AddMethod(stream, "get_Length", nullptr, kAbstractMethod, int64, 0, nullptr, nullptr);

    NatrunClass* memory = CreateClass(image, "System.IO", "MemoryStream", stream, kPublic);
    AddField(memory, "_buffer", bytes, kNatrunFieldAttributePrivate);
    AddField(memory, "_position", int32, kNatrunFieldAttributePrivate);
    AddField(memory, "_length", int32, kNatrunFieldAttributePrivate);
    AddMethod(memory, ".ctor", MemoryStreamConstructor, kNatrunMethodAttributePublic, nullptr, 1, &bytes, readNames);
    AddMethod(memory, "Read", MemoryStreamRead, kOverride, int32, 3, readParameters, readNames);
    AddMethod(memory, "Seek", MemoryStreamSeek, kOverride, int64, 2, seekParameters, seekNames);
    AddMethod(memory, "get_Length", MemoryStreamLength, kOverride, int64, 0, nullptr, nullptr);
}
} // namespace natrun
