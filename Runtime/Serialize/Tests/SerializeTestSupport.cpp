#include "Runtime/Serialize/Tests/SerializeTestSupport.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/RegisterOxlenClass.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Serialize/TypeTreeIterator.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

OXLEN_IMPLEMENT_OBJECT(SerializeTestHeir, 91010);
OXLEN_IMPLEMENT_OBJECT(SerializeTestHost, 91020);

const ConstVariantRef* SerializeTestHeir::RegisterAttributes(size_t& count)
{
    static const LegacyPersistentTypeIDAttribute legacy = {91001};
    static const RuntimeRemapFromPersistentTypeIDAttribute remap = {91002};
    static const ConstVariantRef attributes[] = {ConstVariantRef::Of(legacy), ConstVariantRef::Of(remap)};
    count = 2;
    return attributes;
}

const ConstVariantRef* SerializeTestHost::RegisterAttributes(size_t& count)
{
    static const ManagedObjectHostAttribute host = {nullptr};
    static const ConstVariantRef attributes[] = {ConstVariantRef::Of(host)};
    count = 1;
    return attributes;
}

GoldenBytes& GoldenBytes::Integer(uint64_t value, int size)
{
    for (int i = 0; i < size; ++i)
    {
        const int shift = 8 * (m_BigEndian ? size - 1 - i : i);
        m_Bytes.push_back(uint8_t(value >> shift));
    }
    return *this;
}

GoldenBytes& GoldenBytes::Str(const std::string& text)
{
    m_Bytes.insert(m_Bytes.end(), text.begin(), text.end());
    m_Bytes.push_back(0);
    return *this;
}

GoldenBytes& GoldenBytes::Raw(std::initializer_list<uint8_t> bytes)
{
    m_Bytes.insert(m_Bytes.end(), bytes.begin(), bytes.end());
    return *this;
}

GoldenBytes& GoldenBytes::Raw(const std::vector<uint8_t>& bytes)
{
    m_Bytes.insert(m_Bytes.end(), bytes.begin(), bytes.end());
    return *this;
}

GoldenBytes& GoldenBytes::Align4()
{
    while (m_Bytes.size() % 4 != 0)
        m_Bytes.push_back(0);
    return *this;
}

std::vector<uint8_t> ToVector(const dynamic_array<uint8_t>& bytes)
{
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

void BuildTestTree(TypeTree& tree, std::initializer_list<TestNode> nodes)
{
    TypeTreeShareableData& data = *tree.GetData();
    // The last node seen at each level is the father of the next one below it.
    std::vector<int> lastAtLevel;
    for (const TestNode& node : nodes)
    {
        const int index = node.level == 0 ? 0 : data.AddChildNode(lastAtLevel[size_t(node.level - 1)]);
        lastAtLevel.resize(size_t(node.level + 1));
        lastAtLevel[size_t(node.level)] = index;
        const TypeTreeIterator it(&tree, &data, size_t(index));
        tree.AssignTypeString(it, node.type);
        tree.AssignNameString(it, node.name);
    }
}

namespace
{
void DescribeNode(const TypeTreeIterator& node, int depth, std::vector<std::string>& out)
{
    const char* name = node.Name().c_str();
    const char* type = node.Type().c_str();
    out.push_back(std::string(size_t(2 * depth), ' ') + (name != nullptr ? name : "(null)") + ":" +
                  (type != nullptr ? type : "(null)"));
    for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
        DescribeNode(child, depth + 1, out);
}
} // namespace

std::vector<std::string> DescribeTree(const TypeTree& tree)
{
    std::vector<std::string> out;
    DescribeNode(tree.Root(), 0, out);
    return out;
}

void PrintTo(const TreeRow& row, std::ostream* out)
{
    *out << "{" << row.level << ", \"" << row.type << "\", \"" << row.name << "\", size " << row.byteSize << ", index "
         << row.index << ", meta 0x" << std::hex << row.metaFlag << std::dec << ", version " << row.version
         << ", flags " << row.typeFlags << "}";
}

std::vector<TreeRow> TreeRows(const TypeTree& tree)
{
    std::vector<TreeRow> rows;
    const TypeTreeShareableData& data = *tree.GetData();
    for (size_t i = 0; i < data.m_Nodes.size(); ++i)
    {
        const TypeTreeIterator it(&tree, &data, i);
        const TypeTreeNode& node = *it.GetNode();
        rows.push_back(TreeRow{node.m_Level, it.Type().IsNull() ? "(null)" : it.Type().c_str(),
                               it.Name().IsNull() ? "(null)" : it.Name().c_str(), node.m_ByteSize, node.m_Index,
                               node.m_MetaFlag, node.m_Version, node.m_TypeFlags});
    }
    return rows;
}

void SerializeTest::SetUp()
{
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    RegisterBuiltinTypes();
    RegisterOxlenClass<SerializeTestHeir>("Test");
    RegisterOxlenClass<SerializeTestHost>("Test");
    TypeManager::Get().InitializeAllTypes();
}

void SerializeTest::TearDown()
{
    RegisterRuntimeInitializeAndCleanup::ExecuteCleanup();
}
