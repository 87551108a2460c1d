#include "Tools/DataWriter/DataWriterEncoder.h"

#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "Runtime/Serialize/SerializedFileFormatBytes.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeIterator.h"
#include "Runtime/Utilities/Hash128.h"
#include "Tools/DataWriter/DataWriterNumbers.h"

namespace
{
struct IntegerType
{
    const char* name;
    int size;
    bool isSigned;
};

// The integer types of type trees, with the older spellings files may still carry.
constexpr IntegerType kIntegerTypes[] = {
    {"char", 1, true},
    {"SInt8", 1, true},
    {"UInt8", 1, false},
    {"SInt16", 2, true},
    {"short", 2, true},
    {"UInt16", 2, false},
    {"unsigned short", 2, false},
    {"int", 4, true},
    {"SInt32", 4, true},
    {"unsigned int", 4, false},
    {"UInt32", 4, false},
    {"SInt64", 8, true},
    {"long long", 8, true},
    {"UInt64", 8, false},
    {"unsigned long long", 8, false},
    // An engine type, stored as its persistent class id (-1 for none).
    {"Type*", 4, true},
};

const IntegerType* FindIntegerType(const char* name)
{
    for (const IntegerType& type : kIntegerTypes)
    {
        if (strcmp(type.name, name) == 0)
            return &type;
    }
    return nullptr;
}

std::string Quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

class ObjectEncoder
{
public:
    ObjectEncoder(bool bigEndian, size_t externalCount, dynamic_array<uint8_t>& out, DataWriterError& error)
        : m_Out(out, bigEndian), m_ExternalCount(externalCount), m_Error(error)
    {
    }

    bool EncodeObject(const DataWriterObject& object, const TypeTree& tree)
    {
        return EncodeMembers(tree.Root(), object.fields, object.line, object.className);
    }

private:
    bool Fail(int line, const std::string& message)
    {
        m_Error = {line, message};
        return false;
    }

    static std::string Describe(const TypeTreeIterator& node, const std::string& field)
    {
        return Quoted(field) + " (" + node.Type().c_str() + ")";
    }

    // Every child of `node` from the members, in the tree's order.
    bool EncodeMembers(const TypeTreeIterator& node, const std::vector<DataWriterMember>& members, int line,
                       const std::string& owner)
    {
        for (size_t i = 0; i < members.size(); ++i)
        {
            const DataWriterMember& member = members[i];
            if (node.FindChild(core::string_ref(member.name.data(), member.name.size())).IsNull())
                return Fail(member.line, owner + " has no field " + Quoted(member.name));
            for (size_t j = 0; j < i; ++j)
            {
                if (members[j].name == member.name)
                    return Fail(member.line, "field " + Quoted(member.name) + " of " + owner + " is given twice");
            }
        }
        const bool nested = node.GetNodeIndex() != 0;
        for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
        {
            const char* name = child.Name().c_str();
            const DataWriterMember* member = nullptr;
            for (const DataWriterMember& candidate : members)
            {
                if (candidate.name == name)
                    member = &candidate;
            }
            if (member == nullptr)
                return Fail(line, owner + " needs field " + Quoted(name) + " (" + child.Type().c_str() + ")");
            if (!EncodeValue(child, member->value, nested ? owner + "." + name : std::string(name)))
                return false;
        }
        return true;
    }

    bool EncodeValue(const TypeTreeIterator& node, const DataWriterValue& value, const std::string& field)
    {
        if (!EncodeNode(node, value, field))
            return false;
        AlignAfter(node);
        return true;
    }

    bool EncodeNode(const TypeTreeIterator& node, const DataWriterValue& value, const std::string& field)
    {
        const TypeTreeIterator child = node.Children();
        if (strncmp(node.Type().c_str(), "PPtr<", 5) == 0)
            return EncodeReference(node, value, field);
        if ((node.GetNode()->m_TypeFlags & TypeTreeNode::kFlagIsArray) != 0)
            return EncodeArray(node, node, value, field);
        if (child.IsNull())
            return EncodeScalar(node, value, field);
        if (strcmp(node.Type().c_str(), "Hash128") == 0 && value.kind != DataWriterValue::kStruct)
            return EncodeHash(node, value, field);
        if (child.Next().IsNull() && (child.GetNode()->m_TypeFlags & TypeTreeNode::kFlagIsArray) != 0)
        {
            // A container (vector, map, string) is given as its array.
            if (!EncodeArray(node, child, value, field))
                return false;
            AlignAfter(child);
            return true;
        }
        if (value.kind != DataWriterValue::kStruct)
            return Fail(value.line, Describe(node, field) + " needs its fields in braces");
        return EncodeMembers(node, value.members, value.line, field);
    }

    void AlignAfter(const TypeTreeIterator& node)
    {
        if ((node.GetNode()->m_MetaFlag & kMetaAlignAfter) != 0)
            m_Out.Align4();
    }

    // `node` is the field as the text names it, `array` its array node ("size" and the element).
    bool EncodeArray(const TypeTreeIterator& node, const TypeTreeIterator& array, const DataWriterValue& value,
                     const std::string& field)
    {
        const TypeTreeIterator element = array.Children().Next();
        if (element.IsNull())
            return Fail(value.line, Describe(node, field) + " has no element type");
        const char* elementType = element.Type().c_str();
        const bool bytes =
            strcmp(elementType, "char") == 0 || strcmp(elementType, "UInt8") == 0 || strcmp(elementType, "SInt8") == 0;
        if (bytes && value.kind == DataWriterValue::kString)
        {
            if (value.text.size() > size_t(INT32_MAX))
                return Fail(value.line, Describe(node, field) + " is too long");
            m_Out.Write(int32_t(value.text.size()));
            m_Out.WriteBytes(value.text.data(), value.text.size());
            return true;
        }
        if (value.kind != DataWriterValue::kArray)
            return Fail(value.line, Describe(node, field) + (bytes ? " needs a string or " : " needs ") +
                                        "its elements in brackets");
        if (value.elements.size() > size_t(INT32_MAX))
            return Fail(value.line, Describe(node, field) + " has too many elements");
        m_Out.Write(int32_t(value.elements.size()));
        for (size_t i = 0; i < value.elements.size(); ++i)
        {
            if (!EncodeValue(element, value.elements[i], field + "[" + std::to_string(i) + "]"))
                return false;
        }
        return true;
    }

    // {file: <index>, id: <path id>}
    bool EncodeReference(const TypeTreeIterator& node, const DataWriterValue& value, const std::string& field)
    {
        const std::string what = Describe(node, field);
        if (value.kind != DataWriterValue::kStruct)
            return Fail(value.line, what + " needs a reference {file: <index>, id: <path id>}");
        const DataWriterValue* file = nullptr;
        const DataWriterValue* id = nullptr;
        for (const DataWriterMember& member : value.members)
        {
            const DataWriterValue** slot = member.name == "file" ? &file : member.name == "id" ? &id : nullptr;
            if (slot == nullptr)
                return Fail(member.line,
                            what + " is a reference: it has \"file\" and \"id\", not " + Quoted(member.name));
            if (*slot != nullptr)
                return Fail(member.line, Quoted(member.name) + " of " + what + " is given twice");
            *slot = &member.value;
        }
        if (file == nullptr || id == nullptr)
            return Fail(value.line, what + " needs both \"file\" and \"id\"");
        int64_t fileIndex = 0;
        int64_t pathID = 0;
        if (file->kind != DataWriterValue::kWord ||
            !ParseSignedWord(file->text, 0, int64_t(m_ExternalCount), fileIndex))
            return Fail(file->line, "the file of " + what + " is 0 (this file) or the number of one of the " +
                                        std::to_string(m_ExternalCount) + " externals");
        if (id->kind != DataWriterValue::kWord || !ParseSignedWord(id->text, INT64_MIN, INT64_MAX, pathID))
            return Fail(id->line, "the id of " + what + " is a 64-bit path id");
        m_Out.Write(int32_t(fileIndex));
        m_Out.Write(pathID);
        return true;
    }

    // 32 hexadecimal digits, as the engine writes a hash as text: each byte in memory order, high
    // digit first.
    bool EncodeHash(const TypeTreeIterator& node, const DataWriterValue& value, const std::string& field)
    {
        const std::string& text = value.text;
        bool digits = text.size() == 32;
        for (size_t i = 0; digits && i < text.size(); ++i)
            digits = isxdigit(static_cast<unsigned char>(text[i])) != 0;
        if (value.kind == DataWriterValue::kBoolean || !digits)
            return Fail(value.line, Describe(node, field) + " needs 32 hexadecimal digits or its bytes in braces");
        const Hash128 hash = StringToHash128(text.data(), text.size());
        m_Out.WriteBytes(hash.bytes, sizeof(hash.bytes));
        return true;
    }

    bool EncodeScalar(const TypeTreeIterator& node, const DataWriterValue& value, const std::string& field)
    {
        const char* type = node.Type().c_str();
        if (strcmp(type, "bool") == 0)
        {
            if (value.kind != DataWriterValue::kBoolean)
                return Fail(value.line, Describe(node, field) + " needs true or false");
            m_Out.Write(uint8_t(value.boolean ? 1 : 0));
            return true;
        }
        if (strcmp(type, "float") == 0 || strcmp(type, "double") == 0)
            return EncodeFloating(node, value, field, strcmp(type, "float") == 0);
        if (const IntegerType* integer = FindIntegerType(type))
            return EncodeInteger(node, *integer, value, field);
        return Fail(value.line, Describe(node, field) + " is of a type the writer cannot encode");
    }

    bool EncodeFloating(const TypeTreeIterator& node, const DataWriterValue& value, const std::string& field,
                        bool single)
    {
        double number = 0;
        if (value.kind != DataWriterValue::kWord || !ParseFloatingWord(value.text, number) ||
            (single && std::isfinite(number) && std::fabs(number) > FLT_MAX))
            return Fail(value.line, Describe(node, field) + " needs a number" +
                                        (single ? " within the range of a float" : "") + ", not " + Quoted(value.text));
        if (single)
        {
            const float narrowed = float(number);
            uint32_t bits;
            memcpy(&bits, &narrowed, sizeof(bits));
            m_Out.Write(bits);
        }
        else
        {
            uint64_t bits;
            memcpy(&bits, &number, sizeof(bits));
            m_Out.Write(bits);
        }
        return true;
    }

    bool EncodeInteger(const TypeTreeIterator& node, const IntegerType& type, const DataWriterValue& value,
                       const std::string& field)
    {
        const int bits = 8 * type.size;
        uint64_t pattern = 0;
        // An integer that holds a boolean may be given as one.
        const bool boolean = (node.GetNode()->m_MetaFlag & kMetaByteIsBoolean) != 0;
        if (value.kind == DataWriterValue::kBoolean && boolean)
        {
            pattern = value.boolean ? 1 : 0;
        }
        else if (type.isSigned)
        {
            const int64_t maximum = bits == 64 ? INT64_MAX : (int64_t(1) << (bits - 1)) - 1;
            int64_t number = 0;
            if (value.kind != DataWriterValue::kWord || !ParseSignedWord(value.text, -maximum - 1, maximum, number))
                return Fail(value.line, Describe(node, field) + " needs an integer from " +
                                            std::to_string(-maximum - 1) + " to " + std::to_string(maximum) + ", not " +
                                            Quoted(value.text));
            pattern = uint64_t(number);
        }
        else
        {
            const uint64_t maximum = bits == 64 ? UINT64_MAX : (uint64_t(1) << bits) - 1;
            if (value.kind != DataWriterValue::kWord || !ParseUnsignedWord(value.text, maximum, pattern))
                return Fail(value.line, Describe(node, field) + " needs an integer from 0 to " +
                                            std::to_string(maximum) + ", not " + Quoted(value.text));
        }
        switch (type.size)
        {
            case 1:
                m_Out.Write(uint8_t(pattern));
                break;
            case 2:
                m_Out.Write(uint16_t(pattern));
                break;
            case 4:
                m_Out.Write(uint32_t(pattern));
                break;
            default:
                m_Out.Write(pattern);
                break;
        }
        return true;
    }

    FormatBytesWriter m_Out;
    size_t m_ExternalCount;
    DataWriterError& m_Error;
};
} // namespace

bool EncodeDataWriterObject(const DataWriterObject& object, const TypeTree& tree, bool bigEndian, size_t externalCount,
                            dynamic_array<uint8_t>& out, DataWriterError& error)
{
    return ObjectEncoder(bigEndian, externalCount, out, error).EncodeObject(object, tree);
}
