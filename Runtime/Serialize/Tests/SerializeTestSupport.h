#pragma once
// Shared by the serialization tests: golden bytes written field by field in a chosen byte order,
// small type trees built node by node, and a fixture that starts the registries (common strings,
// types) with a few test classes:
//
//   SerializeTestHeir     91010, took over the data of retired ids 91001 (legacy) and 91002 (remap)
//   SerializeTestHost     91020, a managed-object host
#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/TypeAttributes.h"
#include "Runtime/Serialize/TypeTree.h"

class SerializeTestHeir : public Object
{
    OXLEN_DECLARE_OBJECT(SerializeTestHeir, Object)
public:
    SerializeTestHeir(MemLabelId label, ObjectCreationMode mode) : Object(label, mode) {}
    static const ConstVariantRef* RegisterAttributes(size_t& count);
};

class SerializeTestHost : public Object
{
    OXLEN_DECLARE_OBJECT(SerializeTestHost, Object)
public:
    SerializeTestHost(MemLabelId label, ObjectCreationMode mode) : Object(label, mode) {}
    static const ConstVariantRef* RegisterAttributes(size_t& count);
};

// Bytes as a file holds them, appended field by field: integers in the byte order chosen at
// construction, strings with their NUL.
class GoldenBytes
{
public:
    explicit GoldenBytes(bool bigEndian = false) : m_BigEndian(bigEndian) {}

    GoldenBytes& U8(uint8_t value) { return Integer(value, 1); }
    GoldenBytes& U16(uint16_t value) { return Integer(value, 2); }
    GoldenBytes& U32(uint32_t value) { return Integer(value, 4); }
    GoldenBytes& U64(uint64_t value) { return Integer(value, 8); }
    GoldenBytes& Str(const std::string& text);
    GoldenBytes& Raw(std::initializer_list<uint8_t> bytes);
    GoldenBytes& Raw(const std::vector<uint8_t>& bytes);
    // Zeros up to a multiple of 4 from the first byte.
    GoldenBytes& Align4();

    const std::vector<uint8_t>& Bytes() const { return m_Bytes; }
    const uint8_t* Begin() const { return m_Bytes.data(); }
    const uint8_t* End() const { return m_Bytes.data() + m_Bytes.size(); }
    size_t Size() const { return m_Bytes.size(); }

private:
    GoldenBytes& Integer(uint64_t value, int size);

    bool m_BigEndian;
    std::vector<uint8_t> m_Bytes;
};

// The bytes of a byte array as a vector, for comparisons.
std::vector<uint8_t> ToVector(const dynamic_array<uint8_t>& bytes);

// A tree built depth-first: each node names its level (the root is 0), type and name.
struct TestNode
{
    int level;
    const char* type;
    const char* name;
};
void BuildTestTree(TypeTree& tree, std::initializer_list<TestNode> nodes);
// "name:type" of each node in order, indented by two blanks per level.
std::vector<std::string> DescribeTree(const TypeTree& tree);

// One node of a tree written out: level, type and field name, byte size, index, meta flags, version
// and type flags; for comparisons with trees written out by hand.
struct TreeRow
{
    int level;
    std::string type;
    std::string name;
    int byteSize;
    int index;
    uint32_t metaFlag;
    int version = 1;
    int typeFlags = 0;

    friend bool operator==(const TreeRow&, const TreeRow&) = default;
};
void PrintTo(const TreeRow& row, std::ostream* out);
// The tree's nodes in order.
std::vector<TreeRow> TreeRows(const TypeTree& tree);

// The start-up records run (common strings, the type and object registries), the test classes and
// the built-in types registered and numbered; cleaned up afterwards.
class SerializeTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
};
