#include "Tools/DataWriter/DataWriterManagedFields.h"

#include <cmath>
#include <string>

#include "Runtime/Serialize/SerializedFileFormatBytes.h"
#include "Tools/DataWriter/DataWriterNumbers.h"

namespace
{
constexpr int32_t kReferencesBlockVersion = 2;

class ManagedEncoder
{
public:
    ManagedEncoder(bool bigEndian, size_t externalCount, size_t objectStart, dynamic_array<uint8_t>& out,
                   DataWriterError& error)
        : m_Out(out, bigEndian), m_Bytes(out), m_ObjectStart(objectStart), m_ExternalCount(externalCount),
          m_Error(error)
    {
    }

    bool Encode(const DataWriterObject& object)
    {
        for (const DataWriterMember& member : object.fields)
        {
            if (member.name == "managed" && !EncodeSequence(member.value, "the managed fields"))
                return false;
        }
        for (const DataWriterMember& member : object.fields)
        {
            if (member.name == "references" && !EncodeReferences(member.value))
                return false;
        }
        return true;
    }

private:
    bool Fail(int line, const std::string& message)
    {
        m_Error = {line, message};
        return false;
    }

    // The managed stream pads to 4 after every value smaller than that.
    void Align()
    {
        while ((m_Bytes.size() - m_ObjectStart) % 4 != 0)
            m_Out.Write(uint8_t(0));
    }

    bool EncodeSequence(const DataWriterValue& value, const std::string& what)
    {
        if (value.kind != DataWriterValue::kArray)
            return Fail(value.line, what + " are given in brackets");
        for (const DataWriterValue& element : value.elements)
        {
            if (!EncodeTyped(element))
                return false;
        }
        return true;
    }

    bool EncodeTyped(const DataWriterValue& value)
    {
        if (value.kind != DataWriterValue::kStruct || value.members.empty())
            return Fail(value.line, "a managed value names its kind: {int: 3}, {string: \"text\"}, {list: [...]}, ...");
        // What follows the kind only describes the field for its type tree.
        for (size_t i = 1; i < value.members.size(); ++i)
        {
            const std::string& descriptor = value.members[i].name;
            if (descriptor != "name" && descriptor != "type" && descriptor != "of")
                return Fail(value.members[i].line, "a managed value is described by \"name\", \"type\" and \"of\" only");
        }
        const std::string& kind = value.members[0].name;
        const DataWriterValue& content = value.members[0].value;
        if (kind == "int")
            return EncodeInteger(content, INT32_MIN, INT32_MAX, 4);
        if (kind == "long")
            return EncodeInteger(content, INT64_MIN, INT64_MAX, 8);
        if (kind == "byte")
            return EncodeInteger(content, 0, UINT8_MAX, 1);
        if (kind == "bool")
        {
            if (content.kind != DataWriterValue::kBoolean)
                return Fail(content.line, "a bool is true or false");
            m_Out.Write(uint8_t(content.boolean ? 1 : 0));
            Align();
            return true;
        }
        if (kind == "float" || kind == "double")
            return EncodeFloating(content, kind == "float");
        if (kind == "string")
        {
            if (content.kind != DataWriterValue::kString)
                return Fail(content.line, "a string is given in double quotes");
            m_Out.Write(int32_t(content.text.size()));
            m_Out.WriteBytes(content.text.data(), content.text.size());
            Align();
            return true;
        }
        if (kind == "array" || kind == "list")
        {
            if (content.kind != DataWriterValue::kArray)
                return Fail(content.line, "the elements of " + kind + " are given in brackets");
            m_Out.Write(int32_t(content.elements.size()));
            return EncodeSequence(content, "the elements");
        }
        if (kind == "class")
            return EncodeSequence(content, "the fields of a class");
        if (kind == "object")
            return EncodeObjectReference(content);
        if (kind == "reference")
            return EncodeInteger(content, INT64_MIN, INT64_MAX, 8);
        return Fail(value.line, "no managed value is of kind \"" + kind + "\"");
    }

    bool EncodeInteger(const DataWriterValue& value, int64_t minimum, int64_t maximum, int size)
    {
        int64_t number = 0;
        if (value.kind != DataWriterValue::kWord || !ParseSignedWord(value.text, minimum, maximum, number))
            return Fail(value.line, "expected an integer from " + std::to_string(minimum) + " to " +
                                        std::to_string(maximum));
        if (size == 1)
        {
            m_Out.Write(uint8_t(number));
            Align();
        }
        else if (size == 4)
            m_Out.Write(int32_t(number));
        else
            m_Out.Write(number);
        return true;
    }

    bool EncodeFloating(const DataWriterValue& value, bool single)
    {
        double number = 0;
        if (value.kind != DataWriterValue::kWord || !ParseFloatingWord(value.text, number))
            return Fail(value.line, "expected a number");
        if (single)
            m_Out.Write(float(number));
        else
            m_Out.Write(number);
        return true;
    }

    const DataWriterValue* Member(const DataWriterValue& value, const char* name)
    {
        for (const DataWriterMember& member : value.members)
        {
            if (member.name == name)
                return &member.value;
        }
        Fail(value.line, std::string("missing \"") + name + "\"");
        return nullptr;
    }

    bool EncodeObjectReference(const DataWriterValue& value)
    {
        const DataWriterValue* file = value.kind == DataWriterValue::kStruct ? Member(value, "file") : nullptr;
        const DataWriterValue* id = file != nullptr ? Member(value, "id") : nullptr;
        if (id == nullptr)
            return Fail(value.line, "an object reference is {file: <index>, id: <path id>}");
        int64_t fileIndex = 0;
        if (file->kind != DataWriterValue::kWord || !ParseSignedWord(file->text, 0, int64_t(m_ExternalCount), fileIndex))
            return Fail(file->line, "the file is 0 (this file) or the number of one of the " +
                                        std::to_string(m_ExternalCount) + " externals");
        m_Out.Write(int32_t(fileIndex));
        return EncodeInteger(*id, INT64_MIN, INT64_MAX, 8);
    }

    bool EncodeText(const DataWriterValue& record, const char* name)
    {
        const DataWriterValue* text = Member(record, name);
        if (text == nullptr)
            return false;
        if (text->kind != DataWriterValue::kString)
            return Fail(text->line, std::string("the record's \"") + name + "\" is a string");
        m_Out.Write(int32_t(text->text.size()));
        m_Out.WriteBytes(text->text.data(), text->text.size());
        Align();
        return true;
    }

    bool EncodeReferences(const DataWriterValue& value)
    {
        if (value.kind != DataWriterValue::kArray)
            return Fail(value.line, "the references are given in brackets");
        m_Out.Write(kReferencesBlockVersion);
        m_Out.Write(int32_t(value.elements.size()));
        for (const DataWriterValue& record : value.elements)
        {
            if (record.kind != DataWriterValue::kStruct)
                return Fail(record.line, "a reference record is {id:, class:, namespace:, assembly:, fields: [...]}");
            const DataWriterValue* id = Member(record, "id");
            if (id == nullptr || !EncodeInteger(*id, INT64_MIN, INT64_MAX, 8))
                return false;
            if (!EncodeText(record, "class") || !EncodeText(record, "namespace") || !EncodeText(record, "assembly"))
                return false;
            const DataWriterValue* fields = Member(record, "fields");
            if (fields == nullptr || !EncodeSequence(*fields, "the record's fields"))
                return false;
        }
        return true;
    }

    FormatBytesWriter m_Out;
    dynamic_array<uint8_t>& m_Bytes;
    size_t m_ObjectStart;
    size_t m_ExternalCount;
    DataWriterError& m_Error;
};
} // namespace

bool IsDataWriterManagedMember(const DataWriterMember& member)
{
    return member.name == "managed" || member.name == "references";
}

bool EncodeDataWriterManagedFields(const DataWriterObject& object, bool bigEndian, size_t externalCount,
                                   size_t objectStart, dynamic_array<uint8_t>& out, DataWriterError& error)
{
    return ManagedEncoder(bigEndian, externalCount, objectStart, out, error).Encode(object);
}
