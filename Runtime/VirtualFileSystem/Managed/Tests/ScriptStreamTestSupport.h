#pragma once
// A managed stream class made of C++ for the tests and the fuzz target of the managed stream file:
// "Streams.ScriptStream" with Read(byte[], int, int), Seek(long, int) and get_Length as a
// System.IO.Stream has them, each instance backed by a ScriptStream that holds its bytes, counts the
// calls made to it and can be told to misbehave. Needs a running runtime.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "Platform/Natrun/NatrunBuilder.h"
#include "Runtime/Scripting/NatrunBinding.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"

class ScriptStream
{
public:
    explicit ScriptStream(std::vector<uint8_t> data) : bytes(std::move(data)) {}
    ~ScriptStream()
    {
        if (m_Managed != nullptr)
        {
            std::lock_guard<std::mutex> lock(RegistryMutex());
            Registry().erase(m_Managed);
        }
        if (m_Handle != 0)
            scripting_gchandle_free(m_Handle);
    }
    ScriptStream(const ScriptStream&) = delete;
    ScriptStream& operator=(const ScriptStream&) = delete;

    // The managed object of this stream, made on first use and kept alive by the stream.
    ScriptingObjectPtr Managed()
    {
        if (m_Managed == nullptr)
        {
            ScriptingObjectPtr object = scripting_object_new(Class());
            m_Managed = object.GetBackendPointer();
            m_Handle = scripting_gchandle_new(object, false);
            std::lock_guard<std::mutex> lock(RegistryMutex());
            Registry()[m_Managed] = this;
        }
        return ScriptingObjectPtr(m_Managed);
    }

    std::vector<uint8_t> bytes;
    int64_t position = 0;
    // The length it answers; -1 for the size of its bytes.
    int64_t reportedLength = -1;
    // Added to what a read reports (not to what it copies).
    int32_t extraReported = 0;
    // Where a seek lands, relative to where it was asked to go.
    int64_t seekSkew = 0;
    bool throwOnRead = false;
    bool throwOnSeek = false;
    int reads = 0;
    int seeks = 0;
    int lengths = 0;

    static NatrunClass* Class()
    {
        static NatrunDomain* domain = nullptr;
        static NatrunClass* klass = nullptr;
        if (domain != NatrunBinding::natrun_domain_get())
        {
            domain = NatrunBinding::natrun_domain_get();
            klass = natrunbuild_class_new(natrunbuild_image_new("StreamScripts"), "Streams", "ScriptStream", nullptr,
                                          kNatrunTypeAttributePublic);
            const NatrunType* int32 = TypeOf("Int32");
            const NatrunType* int64 = TypeOf("Int64");
            const NatrunType* bytes =
                NatrunBinding::natrun_class_get_type(NatrunBinding::natrun_array_class_get(Corlib("Byte"), 1));
            const NatrunType* readParameters[] = {bytes, int32, int32};
            const NatrunType* seekParameters[] = {int64, int32};
            const uint32_t flags = kNatrunMethodAttributePublic | kNatrunMethodAttributeVirtual;
            natrunbuild_class_add_method(klass, "Read", &ReadBody, flags, int32, 3, readParameters, nullptr);
            natrunbuild_class_add_method(klass, "Seek", &SeekBody, flags, int64, 2, seekParameters, nullptr);
            natrunbuild_class_add_method(klass, "get_Length", &LengthBody, flags, int64, 0, nullptr, nullptr);
        }
        return klass;
    }

private:
    static NatrunClass* Corlib(const char* name)
    {
        return NatrunBinding::natrun_class_from_name(NatrunBinding::natrun_get_corlib(), "System", name);
    }
    static const NatrunType* TypeOf(const char* name) { return NatrunBinding::natrun_class_get_type(Corlib(name)); }
    static std::unordered_map<const void*, ScriptStream*>& Registry()
    {
        static std::unordered_map<const void*, ScriptStream*> registry;
        return registry;
    }
    static std::mutex& RegistryMutex()
    {
        static std::mutex mutex;
        return mutex;
    }
    static ScriptStream& Of(void* self)
    {
        std::lock_guard<std::mutex> lock(RegistryMutex());
        return *Registry().at(self);
    }
    [[noreturn]] static void Throw(const char* message)
    {
        NatrunBinding::natrun_raise_exception(NatrunBinding::natrun_exception_from_name_msg(
            NatrunBinding::natrun_get_corlib(), "System", "InvalidOperationException", message));
        __builtin_unreachable();
    }
    template <typename T>
    static NatrunObject* Box(const char* name, T value)
    {
        return NatrunBinding::natrun_value_box(Corlib(name), &value);
    }

    static NatrunObject* ReadBody(const NatrunMethod*, void* self, void** arguments)
    {
        ScriptStream& stream = Of(self);
        ++stream.reads;
        if (stream.throwOnRead)
            Throw("the stream broke");
        ScriptingArrayPtr buffer(static_cast<NatrunObject*>(arguments[0]));
        const int32_t offset = *static_cast<const int32_t*>(arguments[1]);
        const int32_t count = *static_cast<const int32_t*>(arguments[2]);
        const int64_t available = std::max<int64_t>(0, int64_t(stream.bytes.size()) - stream.position);
        const int32_t copied = int32_t(std::min<int64_t>(count, available));
        if (copied > 0)
            std::memcpy(static_cast<uint8_t*>(scripting_array_element_ptr(buffer, offset, 1)),
                        stream.bytes.data() + stream.position, size_t(copied));
        stream.position += copied;
        return Box<int32_t>("Int32", copied + stream.extraReported);
    }

    static NatrunObject* SeekBody(const NatrunMethod*, void* self, void** arguments)
    {
        ScriptStream& stream = Of(self);
        ++stream.seeks;
        if (stream.throwOnSeek)
            Throw("the stream cannot seek");
        const int64_t offset = *static_cast<const int64_t*>(arguments[0]);
        const int32_t origin = *static_cast<const int32_t*>(arguments[1]);
        const int64_t base = origin == 1 ? stream.position : origin == 2 ? int64_t(stream.bytes.size()) : 0;
        stream.position = std::max<int64_t>(0, base + offset + stream.seekSkew);
        return Box<int64_t>("Int64", stream.position);
    }

    static NatrunObject* LengthBody(const NatrunMethod*, void* self, void**)
    {
        ScriptStream& stream = Of(self);
        ++stream.lengths;
        return Box<int64_t>("Int64", stream.reportedLength >= 0 ? stream.reportedLength : int64_t(stream.bytes.size()));
    }

    NatrunObject* m_Managed = nullptr;
    uint64_t m_Handle = 0;
};
