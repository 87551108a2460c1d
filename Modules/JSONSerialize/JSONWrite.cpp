#include "Modules/JSONSerialize/JSONWrite.h"

#include <algorithm>
#include <cstring>

#include "Modules/JSONSerialize/JSONDocument.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/NumberText.h"

#include <rapidjson/prettywriter.h>
#include <rapidjson/writer.h>

namespace
{
// The output stream of the printers: bytes written into a temporary array, which grows by half
// again or more when the printer reserves more room than it has; the array holds the text when
// Finish is called.
class TempBufferWriter
{
public:
    typedef char Ch;

    explicit TempBufferWriter(dynamic_array<char>& buffer) : m_Buffer(buffer) { m_Buffer.resize_uninitialized(0); }

    void Put(char c)
    {
        Reserve(1);
        PutUnsafe(c);
    }
    void Reserve(size_t count)
    {
        if (count > m_Buffer.size() - m_Size)
            m_Buffer.resize_uninitialized(std::max(m_Buffer.size() + m_Buffer.size() / 2, m_Size + count + 256));
    }
    void PutUnsafe(char c) { m_Buffer.data()[m_Size++] = c; }
    void Flush() {}
    void Finish() { m_Buffer.resize_uninitialized(m_Size); }

private:
    dynamic_array<char>& m_Buffer;
    size_t m_Size = 0;
};

// The printers reserve room before the characters of each value, which then go without checks.
inline void PutReserve(TempBufferWriter& stream, size_t count)
{
    stream.Reserve(count);
}
inline void PutUnsafe(TempBufferWriter& stream, char c)
{
    stream.PutUnsafe(c);
}

template <class Printer>
void Print(const JSONValue& root, dynamic_array<char>& buffer)
{
    TempBufferWriter stream(buffer);
    JSONAllocator allocator;
    Printer printer(stream, &allocator);
    root.Accept(printer);
    stream.Finish();
}

typedef oxlen_rapidjson::Writer<TempBufferWriter, oxlen_rapidjson::UTF8<>, oxlen_rapidjson::UTF8<>, JSONAllocator>
    CompactPrinter;
typedef oxlen_rapidjson::PrettyWriter<TempBufferWriter, oxlen_rapidjson::UTF8<>, oxlen_rapidjson::UTF8<>, JSONAllocator>
    IndentedPrinter;
} // namespace

struct JSONWrite::Document
{
    // A meta group being built: its node and the name it is added under.
    struct MetaParent
    {
        JSONValue* node;
        const char* name;
    };

    JSONAllocator blocks;
    JSONPoolAllocator pool;
    JSONValue root;
    // One node per nesting level, reused by every field at that level: the field is written into it
    // and then moved into its parent.
    dynamic_array<JSONValue*> levels;
    dynamic_array<MetaParent> groups;
    bool reportedDepth = false;

    Document()
        : pool(kJSONPoolBlockSize, &blocks), root(oxlen_rapidjson::kObjectType), levels(kMemTempAlloc),
          groups(kMemTempAlloc)
    {
    }

    JSONValue* NewValue() { return new (pool.Malloc(sizeof(JSONValue))) JSONValue(oxlen_rapidjson::kObjectType); }

    JSONValue* Level(int depth)
    {
        while (levels.size() <= size_t(depth))
            levels.push_back(NewValue());
        JSONValue* node = levels[depth];
        node->SetObject();
        return node;
    }

    const char* CopyText(const char* text)
    {
        const size_t length = text != nullptr ? strlen(text) : 0;
        char* copy = static_cast<char*>(pool.Malloc(length + 1));
        memcpy(copy, text != nullptr ? text : "", length);
        copy[length] = '\0';
        return copy;
    }

    // Moves value into node: appended to an array, added to an object under a copy of name.
    void AppendToNode(JSONValue& node, const char* name, JSONValue& value)
    {
        if (node.IsArray())
        {
            node.PushBack(value, pool);
        }
        else if (node.IsObject())
        {
            JSONValue key(name != nullptr ? name : "", pool);
            node.AddMember(key, value, pool);
        }
        else
        {
            ErrorString("Unexpected node type.");
            value.SetNull();
        }
    }
};

JSONWrite::JSONWrite(TransferInstructionFlags flags) : m_MetaFlags(kMemTempAlloc)
{
    SetFlags(flags);
    m_Document = OXLEN_NEW(Document, kMemTempAlloc)();
    m_MetaFlags.reserve(64);
    m_MetaFlags.push_back(0);
    m_CurrentNode = AsNode(&m_Document->root);
}

JSONWrite::~JSONWrite()
{
    OXLEN_DELETE(m_Document, kMemTempAlloc);
}

JSONNode* JSONWrite::BeginField(TransferMetaFlags metaFlags)
{
    if (m_Depth >= kJSONMaxNestingDepth)
    {
        if (!m_Document->reportedDepth)
            ErrorStringMsg("JSON values nest deeper than %d levels; the deeper values are not written.",
                           kJSONMaxNestingDepth);
        m_Document->reportedDepth = true;
        return nullptr;
    }
    m_MetaFlags.push_back(int32_t(metaFlags | TopMetaFlags()));
    JSONNode* parent = m_CurrentNode;
    m_CurrentNode = AsNode(m_Document->Level(m_Depth++));
    return parent;
}

void JSONWrite::EndField(JSONNode* parent, const char* name)
{
    m_Document->AppendToNode(*AsValue(parent), name, *AsValue(m_CurrentNode));
    m_CurrentNode = parent;
    --m_Depth;
    m_MetaFlags.pop_back();
}

void JSONWrite::SetVersion(int version)
{
    char text[16];
    snprintf(text, sizeof(text), "%d", version);
    JSONValue value(text, m_Document->pool);
    m_Document->AppendToNode(*AsValue(m_CurrentNode), "serializedVersion", value);
}

void JSONWrite::WriteBool(bool value)
{
    AsValue(m_CurrentNode)->SetBool(value);
}

void JSONWrite::WriteCharacter(char value)
{
    // The code as an unsigned 32-bit number: a negative code c is 4294967296 + c.
    AsValue(m_CurrentNode)->SetUint(uint32_t(int32_t(value)));
}

void JSONWrite::WriteSigned(int64_t value, size_t size)
{
    if (size == 8 && (TopMetaFlags() & kMetaInt64AsHexText) != 0)
        WriteUnsigned(uint64_t(value), size);
    else
        AsValue(m_CurrentNode)->SetInt64(value);
}

void JSONWrite::WriteUnsigned(uint64_t value, size_t size)
{
    JSONValue& node = *AsValue(m_CurrentNode);
    if (size == 1 && (TopMetaFlags() & kMetaByteIsBoolean) != 0)
    {
        node.SetBool(value != 0);
    }
    else if (size == 8 && (TopMetaFlags() & kMetaInt64AsHexText) != 0)
    {
        // The eight bytes in memory order, least significant first.
        char digits[16];
        BytesToHexString(&value, sizeof(value), digits);
        node.SetString(digits, sizeof(digits), m_Document->pool);
    }
    else
    {
        node.SetUint64(value);
    }
}

void JSONWrite::WriteDouble(double value)
{
    // Negative zero prints as 0.0 too.
    AsValue(m_CurrentNode)->SetDouble(value == 0.0 ? 0.0 : value);
}

void JSONWrite::WriteReference(int32_t instanceID)
{
    JSONValue& node = *AsValue(m_CurrentNode);
    node.SetObject();
    JSONValue id(instanceID);
    m_Document->AppendToNode(node, "instanceID", id);
}

void JSONWrite::MakeCurrentArray(size_t count)
{
    JSONValue& node = *AsValue(m_CurrentNode);
    node.SetArray();
    node.Reserve(oxlen_rapidjson::SizeType(count), m_Document->pool);
}

void JSONWrite::MakeCurrentObject()
{
    AsValue(m_CurrentNode)->SetObject();
}

void JSONWrite::TransferStringToCurrentNode(const char* text)
{
    AsValue(m_CurrentNode)->SetString(text != nullptr ? text : "", m_Document->pool);
}

void JSONWrite::BeginMetaGroup(const char* name)
{
    JSONValue* node = m_Document->NewValue();
    m_Document->groups.push_back(Document::MetaParent{node, m_Document->CopyText(name)});
    m_CurrentNode = AsNode(node);
}

void JSONWrite::StartSequence(int count)
{
    MakeCurrentArray(count > 0 ? size_t(count) : 0);
}

void JSONWrite::EndMetaGroup()
{
    dynamic_array<Document::MetaParent>& groups = m_Document->groups;
    AssertMsg(!groups.empty(), "EndMetaGroup without an open meta group");
    if (groups.empty())
        return;
    JSONValue* parent = groups.size() > 1 ? groups[groups.size() - 2].node : &m_Document->root;
    m_Document->AppendToNode(*parent, groups.back().name, *groups.back().node);
    groups.pop_back();
    m_CurrentNode = AsNode(parent);
}

void JSONWrite::Unwrap(const char* name)
{
    JSONValue& root = m_Document->root;
    if (!root.IsObject() || root.MemberCount() == 0)
        return;
    JSONValue::MemberIterator member = name != nullptr ? root.FindMember(name) : root.MemberBegin();
    if (member == root.MemberEnd())
        return;
    JSONValue value(oxlen_rapidjson::kNullType);
    value.Swap(member->value);
    root.Swap(value);
    m_CurrentNode = AsNode(&root);
}

void JSONWrite::OutputToString(core::string& out, bool prettyPrint) const
{
    dynamic_array<char> buffer(kMemTempAlloc);
    if (prettyPrint)
        Print<IndentedPrinter>(m_Document->root, buffer);
    else
        Print<CompactPrinter>(m_Document->root, buffer);
    out.assign(buffer.data(), buffer.size());
}
