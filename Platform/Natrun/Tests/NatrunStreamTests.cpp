// The core library's streams: System.IO.MemoryStream over a byte array, called through the abstract
// System.IO.Stream methods as the engine calls them, and the exceptions of calls it refuses.
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Scripting/Tests/NatrunTestSupport.h"

using namespace NatrunBinding;

namespace
{
class NatrunStreamTest : public NatrunTest
{
protected:
    static const NatrunMethod* StreamMethod(const char* name, int parameters)
    {
        return natrun_class_get_method_from_name(CorlibClass("System.IO", "Stream"), name, parameters);
    }

    static uint8_t* Data(NatrunArray* array)
    {
        return reinterpret_cast<uint8_t*>(array) + natrun_array_object_header_size();
    }

    static NatrunArray* Bytes(const std::vector<uint8_t>& bytes)
    {
        NatrunArray* array = natrun_array_new(CorlibClass("System", "Byte"), bytes.size());
        if (!bytes.empty())
            memcpy(Data(array), bytes.data(), bytes.size());
        return array;
    }

    // The exception's class name, or "" when the call returned.
    static std::string Invoke(const NatrunMethod* method, NatrunObject* self, void** arguments, int64_t& result)
    {
        NatrunException* exception = nullptr;
        NatrunObject* value = natrun_runtime_invoke(method, self, arguments, &exception);
        if (exception != nullptr)
            return natrun_class_get_name(natrun_object_get_class(reinterpret_cast<NatrunObject*>(exception)));
        result = -1;
        if (value != nullptr)
        {
            NatrunClass* klass = natrun_object_get_class(value);
            result = strcmp(natrun_class_get_name(klass), "Int32") == 0
                         ? *static_cast<int32_t*>(natrun_object_unbox(value))
                         : *static_cast<int64_t*>(natrun_object_unbox(value));
        }
        return "";
    }

    NatrunObject* NewMemoryStream(NatrunArray* bytes, std::string& exception)
    {
        NatrunClass* klass = CorlibClass("System.IO", "MemoryStream");
        NatrunObject* stream = natrun_object_new(klass);
        void* arguments[] = {bytes};
        int64_t ignored = 0;
        exception = Invoke(natrun_class_get_method_from_name(klass, ".ctor", 1), stream, arguments, ignored);
        return stream;
    }
};
} // namespace

TEST_F(NatrunStreamTest, AMemoryStreamReadsSeeksAndRefusesBadCalls)
{
    std::string exception;
    NatrunObject* stream = NewMemoryStream(Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), exception);
    ASSERT_EQ(exception, "");
    EXPECT_TRUE(natrun_class_is_subclass_of(natrun_object_get_class(stream), CorlibClass("System.IO", "Stream"), false));
    NatrunArray* target = Bytes(std::vector<uint8_t>(8, 0));

    struct Call
    {
        const char* method;
        int64_t first;
        int32_t second;
        int32_t third;
        const char* exception;
        int64_t result;
        // The target's bytes after a read.
        std::vector<uint8_t> target;
    };
    const Call calls[] = {
        {"get_Length", 0, 0, 0, "", 10, {}},
        {"Read", 0, 0, 4, "", 4, {1, 2, 3, 4, 0, 0, 0, 0}},
        {"Read", 0, 6, 2, "", 2, {1, 2, 3, 4, 0, 0, 5, 6}},
        {"Seek", -1, 1, 0, "", 5, {}},
        {"Read", 0, 0, 8, "", 5, {6, 7, 8, 9, 10, 0, 5, 6}},
        {"Read", 0, 0, 8, "", 0, {6, 7, 8, 9, 10, 0, 5, 6}},
        {"Seek", -3, 2, 0, "", 7, {}},
        {"Seek", 20, 0, 0, "", 20, {}},
        {"Read", 0, 0, 8, "", 0, {}},
        {"Seek", -21, 1, 0, "IOException", 0, {}},
        {"Seek", 0, 3, 0, "ArgumentException", 0, {}},
        {"Read", 0, 4, 5, "ArgumentException", 0, {}},
        {"Read", 0, -1, 2, "ArgumentException", 0, {}},
        {"Seek", 0, 0, 0, "", 0, {}},
        {"Read", 0, 0, 0, "", 0, {}},
    };
    for (const Call& call : calls)
    {
        SCOPED_TRACE(std::string(call.method) + " " + std::to_string(call.first) + " " + std::to_string(call.second));
        int64_t result = 0;
        std::string raised;
        if (strcmp(call.method, "get_Length") == 0)
            raised = Invoke(StreamMethod("get_Length", 0), stream, nullptr, result);
        else if (strcmp(call.method, "Seek") == 0)
        {
            int64_t offset = call.first;
            int32_t origin = call.second;
            void* arguments[] = {&offset, &origin};
            raised = Invoke(StreamMethod("Seek", 2), stream, arguments, result);
        }
        else
        {
            int32_t offset = call.second;
            int32_t count = call.third;
            void* arguments[] = {target, &offset, &count};
            raised = Invoke(StreamMethod("Read", 3), stream, arguments, result);
        }
        EXPECT_EQ(raised, call.exception);
        if (raised.empty())
            EXPECT_EQ(result, call.result);
        if (!call.target.empty())
        {
            const uint8_t* data = Data(target);
            EXPECT_EQ(std::vector<uint8_t>(data, data + 8), call.target);
        }
    }
    // A null buffer is refused when the stream is made and when it reads.
    int32_t offset = 0;
    int32_t count = 1;
    void* arguments[] = {nullptr, &offset, &count};
    int64_t result = 0;
    EXPECT_EQ(Invoke(StreamMethod("Read", 3), stream, arguments, result), "ArgumentNullException");
    NewMemoryStream(nullptr, exception);
    EXPECT_EQ(exception, "ArgumentNullException");
}
