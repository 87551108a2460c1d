#include "Tools/DataWriter/DataWriterStoredFields.h"

#include <string>

#include "Runtime/Serialize/SerializeReferenceLabels.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeIterator.h"

namespace
{
struct KindNode
{
    const char* kind;
    const char* type;
    int byteSize;
    // The managed stream pads to 4 after these.
    bool alignAfter;
};
const KindNode kScalarKinds[] = {
    {"int", "int", 4, false},       {"long", "SInt64", 8, false}, {"byte", "UInt8", 1, true},
    {"bool", "bool", 1, true},      {"float", "float", 4, false}, {"double", "double", 8, false},
    {"reference", SerializeReferenceLabels::kManagedReferenceLabel, 8, false},
};

class StoredFieldsBuilder
{
public:
    StoredFieldsBuilder(TypeTree& tree, DataWriterError& error) : m_Tree(tree), m_Data(*tree.GetData()), m_Error(error)
    {
    }

    // The named members of `fields` as children of `parent`.
    bool AddMembers(int parent, const DataWriterValue& fields)
    {
        if (fields.kind != DataWriterValue::kStruct)
            return Fail(fields.line, "the fields are given by name in braces: {count: {int: 3}, ...}");
        for (const DataWriterMember& member : fields.members)
        {
            if (!AddField(parent, member.name.c_str(), member.value))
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

    int Node(int parent, const char* type, const char* name, int byteSize, uint32_t metaFlag = 0,
             uint8_t typeFlags = 0)
    {
        const int index = m_Data.AddChildNode(parent);
        const TypeTreeIterator node(&m_Tree, &m_Data, size_t(index));
        m_Tree.AssignTypeString(node, type);
        m_Tree.AssignNameString(node, name);
        TypeTreeNode& stored = m_Data.m_Nodes[size_t(index)];
        stored.m_ByteSize = byteSize;
        stored.m_MetaFlag = metaFlag;
        stored.m_TypeFlags = typeFlags;
        return index;
    }

    int ArrayNode(int parent, uint32_t metaFlag = 0)
    {
        const int array = Node(parent, "Array", "Array", -1, metaFlag, TypeTreeNode::kFlagIsArray);
        Node(array, "int", "size", 4);
        return array;
    }

    // One value `{kind: content}` named `name` under `parent`.
    bool AddField(int parent, const char* name, const DataWriterValue& value)
    {
        if (value.kind != DataWriterValue::kStruct || value.members.size() != 1)
            return Fail(value.line, "a field's value names its kind: {int: 3}, {string: \"text\"}, {list: [...]}, ...");
        const std::string& kind = value.members[0].name;
        const DataWriterValue& content = value.members[0].value;
        for (const KindNode& scalar : kScalarKinds)
        {
            if (kind != scalar.kind)
                continue;
            if (kind == "reference")
            {
                const int node = Node(parent, scalar.type, name, -1, 0, TypeTreeNode::kFlagIsRef);
                Node(node, "SInt64", "rid", 8);
                return true;
            }
            Node(parent, scalar.type, name, scalar.byteSize, scalar.alignAfter ? kMetaAlignAfter : 0);
            return true;
        }
        if (kind == "string")
        {
            const int node = Node(parent, "string", name, -1, kMetaChildAligned);
            Node(ArrayNode(node, kMetaAlignAfter), "char", "data", 1);
            return true;
        }
        if (kind == "object")
        {
            const int node = Node(parent, "PPtr<Object>", name, 12);
            Node(node, "int", "m_FileID", 4);
            Node(node, "SInt64", "m_PathID", 8);
            return true;
        }
        if (kind == "list" || kind == "array")
        {
            if (content.kind != DataWriterValue::kArray)
                return Fail(content.line, "the elements of " + kind + " are given in brackets");
            const int array = ArrayNode(Node(parent, "vector", name, -1, kMetaChildAligned));
            DataWriterValue element;
            element.kind = DataWriterValue::kStruct;
            element.members.push_back({"int", content.line, DataWriterValue{}});
            return AddField(array, "data", content.elements.empty() ? element : content.elements[0]);
        }
        if (kind == "class")
            return AddMembers(Node(parent, "Generic Mono", name, -1, kMetaChildAligned), content);
        return Fail(value.line, "no stored field is of kind \"" + kind + "\"");
    }

    TypeTree& m_Tree;
    TypeTreeShareableData& m_Data;
    DataWriterError& m_Error;
};
// The value as the positional form gives it: a class's named members as a list of their values.
DataWriterValue Positional(const DataWriterValue& value)
{
    DataWriterValue positional = value;
    if (value.kind != DataWriterValue::kStruct || value.members.size() != 1)
        return positional;
    const std::string& kind = value.members[0].name;
    const DataWriterValue& content = value.members[0].value;
    DataWriterValue& converted = positional.members[0].value;
    if (kind == "class" && content.kind == DataWriterValue::kStruct)
    {
        converted.kind = DataWriterValue::kArray;
        converted.members.clear();
        for (const DataWriterMember& member : content.members)
            converted.elements.push_back(Positional(member.value));
    }
    else if ((kind == "list" || kind == "array") && content.kind == DataWriterValue::kArray)
    {
        for (DataWriterValue& element : converted.elements)
            element = Positional(element);
    }
    return positional;
}
} // namespace

bool IsDataWriterStoredFieldsMember(const DataWriterMember& member)
{
    return member.name == "fields";
}

bool PrepareDataWriterStoredFields(const DataWriterValue& fields, TypeTree& tree, DataWriterValue& managed,
                                   DataWriterError& error)
{
    managed = DataWriterValue{};
    managed.kind = DataWriterValue::kArray;
    managed.line = fields.line;
    if (!StoredFieldsBuilder(tree, error).AddMembers(0, fields))
        return false;
    for (const DataWriterMember& member : fields.members)
        managed.elements.push_back(Positional(member.value));
    // Sibling links searched before the new nodes came are stale.
    TypeTreeShareableData& data = *tree.GetData();
    for (int32_t& next : data.m_NextIndex)
        next = -1;
    return true;
}
