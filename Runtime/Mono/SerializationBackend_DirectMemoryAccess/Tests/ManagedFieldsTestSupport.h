#pragma once
// Shared by the tests of managed fields: the classes of FieldTests in "ScriptTests.dll"
// (Runtime/Mono/Tests/Fixtures/ManagedFieldsTestClasses.cpp), their instances and fields read and
// written in place, hand-built streams, a read of a stream into an instance, and the type tree of a
// class.
#include <cstring>
#include <string>

#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCache.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/Tests/ManagedTypeTreeTestSupport.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/TransferScriptingObject.h"
#include "Runtime/Mono/Tests/ScriptTestsSupport.h"
#include "Runtime/Scripting/ManagedListLayout.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Serialize/GenerateTypeTreeTransfer.h"
#include "Runtime/Serialize/Tests/StreamTestSupport.h"

// A stream as the raw reader expects it: strings and small values padded to 4.
class FieldBytes
{
public:
    FieldBytes& Int32(int32_t value) { return Raw(&value, 4); }
    FieldBytes& Int64(int64_t value) { return Raw(&value, 8); }
    FieldBytes& Float(float value) { return Raw(&value, 4); }
    FieldBytes& Double(double value) { return Raw(&value, 8); }
    // A 1- or 2-byte value, then the padding.
    FieldBytes& Byte(uint8_t value) { return Raw(&value, 1).Align(); }
    FieldBytes& Short(uint16_t value) { return Raw(&value, 2).Align(); }
    FieldBytes& String(const std::string& text)
    {
        Int32(int32_t(text.size()));
        return Raw(text.data(), text.size()).Align();
    }
    // An object reference of a read without file-local ids: the instance id and a zero path.
    FieldBytes& Reference(int32_t instanceID) { return Int32(instanceID).Int64(0); }
    FieldBytes& Align()
    {
        while (m_Bytes.size() % 4 != 0)
            m_Bytes.push_back(0);
        return *this;
    }
    FieldBytes& Raw(const void* data, size_t size)
    {
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        m_Bytes.insert(m_Bytes.end(), bytes, bytes + size);
        return *this;
    }
    // A references-block record header: id and type.
    FieldBytes& Record(int64_t id, const std::string& className, const std::string& nameSpace = "FieldTests",
                       const std::string& assembly = "ScriptTests")
    {
        return Int64(id).String(className).String(nameSpace).String(assembly);
    }
    const Bytes& Get() const { return m_Bytes; }

private:
    Bytes m_Bytes;
};

class ManagedFieldsTest : public ScriptTestsTest
{
protected:
    void TearDown() override
    {
        SerializationCache::Reset();
        ScriptTestsTest::TearDown();
    }

    static ScriptingClassPtr FieldClass(const char* name, const char* nameSpace = "FieldTests")
    {
        return scripting_class_from_fullname("ScriptTests.dll", nameSpace, name);
    }
    static ScriptingObjectPtr New(const char* name)
    {
        ScriptingClassPtr klass = FieldClass(name);
        EXPECT_NE(klass, nullptr) << name;
        return scripting_object_new(klass);
    }
    static int32_t OffsetOf(ScriptingObjectPtr object, const char* field)
    {
        ScriptingFieldPtr found = scripting_class_get_field_from_name(scripting_object_get_class(object), field);
        EXPECT_NE(found, nullptr) << field;
        return int32_t(scripting_field_get_offset(found));
    }
    template <typename T>
    static T& Field(ScriptingObjectPtr object, const char* field)
    {
        return *reinterpret_cast<T*>(reinterpret_cast<char*>(object.GetBackendPointer()) + OffsetOf(object, field));
    }
    static ScriptingObjectPtr Reference(ScriptingObjectPtr object, const char* field)
    {
        return ScriptingObjectPtr(Field<NatrunObject*>(object, field));
    }
    static void SetReference(ScriptingObjectPtr object, const char* field, ScriptingObjectPtr value)
    {
        scripting_gc_wbarrier_set_field(object, reinterpret_cast<void**>(&Field<NatrunObject*>(object, field)), value);
    }
    static std::string Text(ScriptingObjectPtr string)
    {
        return string ? scripting_cpp_string_for(string.ToScriptingString()).c_str() : "null";
    }
    static std::string ClassName(ScriptingObjectPtr object)
    {
        return object ? scripting_class_get_name(scripting_object_get_class(object)) : "null";
    }
    // What the receivers recorded since the last call.
    static std::string TakeLog()
    {
        ScriptingInvocation invocation(scripting_class_get_method_from_name(FieldClass("Log"), "Take", 0));
        ScriptingExceptionPtr exception;
        return Text(invocation.Invoke<ScriptingObjectPtr>(&exception));
    }
    static int32_t ListCount(ScriptingObjectPtr list) { return ManagedListLayoutOf(list).size; }
    template <typename T>
    static T* Elements(ScriptingObjectPtr array)
    {
        return static_cast<T*>(scripting_array_element_ptr(ScriptingArrayPtr(array.GetBackendPointer()), 0, sizeof(T)));
    }
    static uint32_t Length(ScriptingObjectPtr array)
    {
        return scripting_array_length(ScriptingArrayPtr(array.GetBackendPointer()));
    }

    // The fields under a root "Base" of the class, from the instance or from none.
    static NodeLines TreeOf(ScriptingClassPtr klass, ScriptingObjectPtr instance = ScriptingObjectPtr())
    {
        TypeTree tree(kMemTypeTree);
        GenerateTypeTreeTransfer transfer(tree, kNoTransferInstructionFlags, nullptr, 0);
        transfer.BeginTransfer("Base", scripting_class_get_name(klass), nullptr, kMetaNone);
        SerializationCache::Data* data = nullptr;
        TransferScriptingObject(transfer, instance, klass, data);
        transfer.EndTransfer();
        return TypeTreeLines(tree);
    }

    // Reads the stream into the object as a managed object's transfer does.
    static ReadResult ReadFields(ScriptingObjectPtr object, const Bytes& bytes,
                                 TransferInstructionFlags flags = kNoTransferInstructionFlags)
    {
        return ReadStream(
            bytes,
            [&](StreamedBinaryRead& transfer)
            {
                SerializationCache::Data* data = nullptr;
                TransferScriptingObject(transfer, object, scripting_object_get_class(object), data);
            },
            flags);
    }
};
