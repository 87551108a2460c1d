#include "Tools/DataWriter/DataWriterManagedTypeTree.h"

#include <string>

#include "Runtime/Serialize/GenerateTypeTreeTransfer.h"
#include "Runtime/Serialize/TypeTree.h"

namespace
{
constexpr TransferMetaFlags kMetaBoolean = TransferMetaFlags(0x100);
constexpr TransferMetaFlags kMetaIdField = TransferMetaFlags(0x800001);

class ManagedTreeWriter
{
public:
    ManagedTreeWriter(GenerateTypeTreeTransfer& tree, DataWriterError& error) : m_Tree(tree), m_Error(error) {}

    bool Write(const DataWriterObject& object)
    {
        bool references = false;
        for (const DataWriterMember& member : object.fields)
        {
            if (member.name == "references")
                references = true;
            if (member.name == "managed" && !Fields(member.value, references))
                return false;
        }
        if (references)
            ReferencesTemplate();
        return true;
    }

private:
    bool Fail(int line, const std::string& message)
    {
        m_Error = {line, message};
        return false;
    }

    static const DataWriterValue* Descriptor(const DataWriterValue& value, const char* name)
    {
        for (size_t i = 1; i < value.members.size(); ++i)
        {
            if (value.members[i].name == name)
                return &value.members[i].value;
        }
        return nullptr;
    }

    bool Fields(const DataWriterValue& sequence, bool& references)
    {
        for (const DataWriterValue& field : sequence.elements)
        {
            const DataWriterValue* name = field.kind == DataWriterValue::kStruct ? Descriptor(field, "name") : nullptr;
            if (name == nullptr || name->kind != DataWriterValue::kString)
                return Fail(field.line, "a field's type tree needs its name: {int: 3, name: \"count\"}");
            if (!Node(field, name->text.c_str(), kMetaNone, references))
                return false;
            if (IsSmall(field))
                m_Tree.Align();
        }
        return true;
    }

    static bool IsSmall(const DataWriterValue& value)
    {
        const std::string& kind = value.members[0].name;
        return kind == "byte" || kind == "bool";
    }

    template <typename T>
    void Leaf(const char* name, const char* type, TransferMetaFlags flags = kMetaNone)
    {
        T value{};
        m_Tree.TransferWithTypeString(value, name, type, flags);
    }

    void Text(const char* name, TransferMetaFlags flags)
    {
        m_Tree.BeginTransfer(name, "string", nullptr, flags);
        int count = 0;
        m_Tree.BeginArrayTransfer("Array", "Array", count, TransferMetaFlags(1));
        Leaf<char>("data", "char");
        m_Tree.EndArrayTransfer();
        m_Tree.Align();
        m_Tree.EndTransfer();
    }

    std::string TypeName(const DataWriterValue& value) const
    {
        const DataWriterValue* type = Descriptor(value, "type");
        return type != nullptr ? type->text : std::string();
    }

    // The value whose nodes stand for every element.
    const DataWriterValue* ElementTemplate(const DataWriterValue& value)
    {
        if (!value.members[0].value.elements.empty())
            return &value.members[0].value.elements[0];
        if (const DataWriterValue* of = Descriptor(value, "of"))
            return of;
        Fail(value.line, "an empty list's type tree needs its element: {list: [], of: {int: 0}}");
        return nullptr;
    }

    bool Node(const DataWriterValue& value, const char* name, TransferMetaFlags flags, bool& references)
    {
        if (value.kind != DataWriterValue::kStruct || value.members.empty())
            return Fail(value.line, "a managed value names its kind");
        const std::string& kind = value.members[0].name;
        if (kind == "int")
            Leaf<int32_t>(name, "int", flags);
        else if (kind == "long")
            Leaf<int64_t>(name, "SInt64", flags);
        else if (kind == "byte")
            Leaf<uint8_t>(name, "UInt8", flags);
        else if (kind == "bool")
            Leaf<uint8_t>(name, "UInt8", flags | kMetaBoolean);
        else if (kind == "float")
            Leaf<float>(name, "float", flags);
        else if (kind == "double")
            Leaf<double>(name, "double", flags);
        else if (kind == "string")
            Text(name, flags);
        else if (kind == "object")
            Reference(name, TypeName(value), flags);
        else if (kind == "reference")
        {
            m_Tree.BeginTransfer(name, "managedReference", nullptr, flags);
            m_Tree.AddTypeFlags(TypeTreeNode::kFlagIsRef);
            Leaf<int64_t>("rid", "SInt64");
            m_Tree.EndTransfer();
            references = true;
        }
        else if (kind == "class")
        {
            m_Tree.BeginTransfer(name, TypeName(value).c_str(), nullptr, flags);
            const bool written = Fields(value.members[0].value, references);
            m_Tree.EndTransfer();
            return written;
        }
        else if (kind == "list" || kind == "array")
            return Sequence(value, name, flags, references);
        else
            return Fail(value.line, "no managed value is of kind \"" + kind + "\"");
        return true;
    }

    void Reference(const char* name, const std::string& className, TransferMetaFlags flags)
    {
        const std::string type = "PPtr<$" + className + ">";
        m_Tree.BeginTransfer(name, type.c_str(), nullptr, flags);
        Leaf<int32_t>("m_FileID", "int", kMetaIdField);
        Leaf<int64_t>("m_PathID", "SInt64", kMetaIdField);
        m_Tree.EndTransfer();
    }

    // Elements of a class are described under the class's name, the others under "vector".
    bool Sequence(const DataWriterValue& value, const char* name, TransferMetaFlags flags, bool& references)
    {
        const DataWriterValue* element = ElementTemplate(value);
        if (element == nullptr)
            return false;
        if (element->kind != DataWriterValue::kStruct || element->members.empty())
            return Fail(element->line, "a managed value names its kind");
        const std::string& elementKind = element->members[0].name;
        const bool objects = elementKind == "class";
        const bool referencesArray = elementKind == "reference";
        const std::string type = objects ? TypeName(*element) : referencesArray ? TypeName(value) : "vector";
        m_Tree.BeginTransfer(name, type.c_str(), nullptr, flags);
        if (referencesArray)
            m_Tree.AddTypeFlags(TypeTreeNode::kFlagIsArrayOfRefs);
        int count = 0;
        m_Tree.BeginArrayTransfer("Array", "Array", count, kMetaNone);
        bool written = true;
        if (referencesArray)
        {
            m_Tree.BeginTransfer("data", "managedRefArrayItem", nullptr, kMetaNone);
            m_Tree.AddTypeFlags(TypeTreeNode::kFlagIsRef);
            Leaf<int64_t>("rid", "SInt64");
            m_Tree.EndTransfer();
            references = true;
        }
        else
        {
            written = Node(*element, "data", kMetaNone, references);
        }
        m_Tree.EndArrayTransfer();
        // Arrays of nested objects and of object references are not padded.
        if (!objects && elementKind != "object" && !referencesArray)
            m_Tree.Align();
        m_Tree.EndTransfer();
        if (IsSmall(*element))
            m_Tree.Align();
        return written;
    }

    void ReferencesTemplate()
    {
        m_Tree.BeginTransfer("references", "ManagedReferencesRegistry", nullptr, TransferMetaFlags(1));
        m_Tree.AddTypeFlags(TypeTreeNode::kFlagIsRegistry);
        Leaf<int32_t>("version", "int");
        m_Tree.BeginTransfer("RefIds", "vector", nullptr, kMetaNone);
        int count = 0;
        m_Tree.BeginArrayTransfer("Array", "Array", count, kMetaNone);
        m_Tree.BeginTransfer("data", "ReferencedObject", nullptr, kMetaNone);
        Leaf<int64_t>("rid", "SInt64");
        m_Tree.BeginTransfer("type", "ReferencedManagedType", nullptr, TransferMetaFlags(0x200000));
        for (const char* part : {"class", "ns", "asm"})
            Text(part, kMetaNone);
        m_Tree.EndTransfer();
        m_Tree.BeginTransfer("data", "ReferencedObjectData", nullptr, kMetaNone);
        m_Tree.EndTransfer();
        m_Tree.EndTransfer();
        m_Tree.EndArrayTransfer();
        m_Tree.EndTransfer();
        m_Tree.Align();
        m_Tree.EndTransfer();
    }

    GenerateTypeTreeTransfer& m_Tree;
    DataWriterError& m_Error;
};
} // namespace

bool AppendDataWriterManagedTypeTree(const DataWriterObject& object, GenerateTypeTreeTransfer& tree,
                                     DataWriterError& error)
{
    return ManagedTreeWriter(tree, error).Write(object);
}
