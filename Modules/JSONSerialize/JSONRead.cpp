#include "Modules/JSONSerialize/JSONRead.h"

#include <cstdint>
#include <cstring>
#include <limits>

#include "Modules/JSONSerialize/JSONDocument.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/AllowNameConversions.h"
#include "Runtime/Utilities/NumberText.h"
#include "Runtime/Utilities/StringComparison.h"

namespace
{
// Iterative parsing keeps the stack flat whatever the nesting of the text. Numbers reach the
// handler as their text and are converted by NumberHandler.
constexpr unsigned kParseFlags = oxlen_rapidjson::kParseIterativeFlag | oxlen_rapidjson::kParseNanAndInfFlag |
                                 oxlen_rapidjson::kParseNumbersAsStringsFlag;

// The document's own handler, but for numbers: their text becomes the integer or double value the
// parser itself would make (an integer of 32 bits when it fits, else of 64, else a double), with
// the double nearest to the number. The parser's own conversion of doubles can overflow and
// misround (an exponent near the int range beside a long fraction, digit strings that begin with
// 2^64 - 1, numbers past 780 digits).
class NumberHandler
{
public:
    explicit NumberHandler(JSONDocument& document) : m_Document(document) {}

    bool Null() { return m_Document.Null(); }
    bool Bool(bool value) { return m_Document.Bool(value); }
    bool Int(int value) { return m_Document.Int(value); }
    bool Uint(unsigned value) { return m_Document.Uint(value); }
    bool Int64(int64_t value) { return m_Document.Int64(value); }
    bool Uint64(uint64_t value) { return m_Document.Uint64(value); }
    bool Double(double value) { return m_Document.Double(value); }
    bool RawNumber(const char* text, oxlen_rapidjson::SizeType length, bool);
    bool String(const char* text, oxlen_rapidjson::SizeType length, bool copy)
    {
        return m_Document.String(text, length, copy);
    }
    bool StartObject() { return m_Document.StartObject(); }
    bool Key(const char* text, oxlen_rapidjson::SizeType length, bool copy)
    {
        return m_Document.Key(text, length, copy);
    }
    bool EndObject(oxlen_rapidjson::SizeType memberCount) { return m_Document.EndObject(memberCount); }
    bool StartArray() { return m_Document.StartArray(); }
    bool EndArray(oxlen_rapidjson::SizeType elementCount) { return m_Document.EndArray(elementCount); }

private:
    JSONDocument& m_Document;
};

bool NumberHandler::RawNumber(const char* text, oxlen_rapidjson::SizeType length, bool)
{
    // The parser has checked the form: a minus sign, then digits, or a fraction, an exponent, NaN
    // or an infinity.
    const bool negative = length != 0 && text[0] == '-';
    uint64_t magnitude = 0;
    bool integer = true;
    for (oxlen_rapidjson::SizeType i = negative ? 1 : 0; i < length && integer; ++i)
    {
        const unsigned digit = unsigned(text[i] - '0');
        if (digit > 9 || magnitude > (std::numeric_limits<uint64_t>::max() - digit) / 10)
            integer = false;
        else
            magnitude = magnitude * 10 + digit;
    }
    if (integer && !negative)
    {
        if (magnitude <= std::numeric_limits<uint32_t>::max())
            return m_Document.Uint(unsigned(magnitude));
        return m_Document.Uint64(magnitude);
    }
    if (integer && magnitude <= uint64_t(1) << 31)
        return m_Document.Int(int(-int64_t(magnitude)));
    if (integer && magnitude <= uint64_t(1) << 63)
        return m_Document.Int64(int64_t(0 - magnitude));
    return m_Document.Double(JSONNumberToDouble(text, length));
}

// Parses the stream into the document through NumberHandler.
template <unsigned kFlags, class Stream>
struct NumberConvertingParse
{
    Stream& stream;
    oxlen_rapidjson::ParseResult result;

    bool operator()(JSONDocument& document)
    {
        oxlen_rapidjson::GenericReader<oxlen_rapidjson::UTF8<>, oxlen_rapidjson::UTF8<>, JSONAllocator> reader;
        NumberHandler handler(document);
        result = reader.Parse<kFlags>(stream, handler);
        return !result.IsError();
    }
};

template <unsigned kFlags, class Stream>
oxlen_rapidjson::ParseResult Parse(JSONDocument& document, Stream& stream)
{
    NumberConvertingParse<kFlags, Stream> parse{stream, {}};
    document.Populate(parse);
    return parse.result;
}

// The characters of a string value up to its first NUL.
core::string_ref StringOf(const JSONValue& value)
{
    return core::string_ref(value.GetString(), strnlen(value.GetString(), value.GetStringLength()));
}

// Toward zero; NaN gives 0 and values beyond the range its nearest end.
int64_t TruncateToInt64(double value)
{
    constexpr double kLimit = 9223372036854775808.0;
    if (value != value)
        return 0;
    if (value >= kLimit)
        return std::numeric_limits<int64_t>::max();
    if (value < -kLimit)
        return std::numeric_limits<int64_t>::min();
    return int64_t(value);
}

// Toward zero; negative values wrap as they do for narrower fields, values beyond the range give
// its upper end.
uint64_t TruncateToUInt64(double value)
{
    constexpr double kLimit = 18446744073709551616.0;
    if (value >= kLimit)
        return std::numeric_limits<uint64_t>::max();
    if (value >= 0.0)
        return uint64_t(value);
    return uint64_t(TruncateToInt64(value));
}

// A number in the form the parser stored it in: an integer in decimal, anything else by "%f".
core::string NumberText(const JSONValue& node)
{
    if (node.IsInt())
        return IntToString(node.GetInt());
    if (node.IsUint())
        return UnsignedIntToString(node.GetUint());
    if (node.IsInt64())
        return Int64ToString(node.GetInt64());
    if (node.IsUint64())
        return UnsignedInt64ToString(node.GetUint64());
    return DoubleToString(node.GetDouble());
}

// Null, booleans, objects and arrays leave a 64-bit field as it was.
bool KeepsWideInteger(const JSONValue* node)
{
    return node == nullptr || node->IsNull() || node->IsBool() || node->IsObject() || node->IsArray();
}

// A 64-bit field flagged kMetaInt64AsHexText: the eight bytes in memory order. Missing digits count
// as zero; digits past the sixteenth are not read.
template <class T>
void ReadHexBytes(const JSONValue& node, T& data)
{
    HexStringToBytes(StringOf(node), sizeof(data), &data);
}

// A number of another range, or a fraction, is truncated toward zero and limited to the range.
int64_t WideSignedOf(const JSONValue& node)
{
    if (node.IsInt64())
        return node.GetInt64();
    if (node.IsString())
        return StringToSInt64(StringOf(node));
    if (node.IsUint64())
        return std::numeric_limits<int64_t>::max();
    return TruncateToInt64(node.GetDouble());
}

// Negative integers wrap, as they do for narrower fields.
uint64_t WideUnsignedOf(const JSONValue& node)
{
    if (node.IsUint64())
        return node.GetUint64();
    if (node.IsString())
        return uint64_t(StringToSInt64(StringOf(node)));
    if (node.IsInt64())
        return uint64_t(node.GetInt64());
    return TruncateToUInt64(node.GetDouble());
}
} // namespace

struct JSONRead::Document
{
    JSONAllocator blocks;
    JSONPoolAllocator pool;
    JSONDocument document;
    oxlen_rapidjson::ParseResult result;

    Document() : pool(kJSONPoolBlockSize, &blocks), document(&pool, 1024, &blocks) {}
};

JSONRead::JSONRead(const char* text, TransferInstructionFlags flags, bool parseInPlace)
    : m_MetaStack(kMemTempAlloc), m_NodeStack(kMemTempAlloc), m_IndexStack(kMemTempAlloc)
{
    SetFlags(flags);
    m_MetaStack.reserve(64);
    m_MetaStack.push_back(MetaFlagAndVersion{-1, kMetaNone});
    m_NodeStack.reserve(64);
    m_IndexStack.reserve(64);
    m_IndexStack.push_back(0);
    m_Document = OXLEN_NEW(Document, kMemTempAlloc)();
    JSONDocument& document = m_Document->document;
    if (parseInPlace && text != nullptr)
    {
        oxlen_rapidjson::GenericInsituStringStream<oxlen_rapidjson::UTF8<>> stream(const_cast<char*>(text));
        m_Document->result = Parse<kParseFlags | oxlen_rapidjson::kParseInsituFlag>(document, stream);
    }
    else
    {
        oxlen_rapidjson::GenericStringStream<oxlen_rapidjson::UTF8<>> stream(text != nullptr ? text : "");
        m_Document->result = Parse<kParseFlags>(document, stream);
    }
    m_CurrentNode = AsNode(static_cast<const JSONValue*>(&document));
}

JSONRead::~JSONRead()
{
    OXLEN_DELETE(m_Document, kMemTempAlloc);
}

bool JSONRead::HasParseError() const
{
    return m_Document->result.IsError();
}

int JSONRead::GetParseError() const
{
    return int(m_Document->result.Code());
}

size_t JSONRead::GetParseErrorOffset() const
{
    return m_Document->result.Offset();
}

bool JSONRead::IsRootObject() const
{
    return m_Document->document.IsObject();
}

bool JSONRead::RefuseNesting()
{
    if (m_Depth < kJSONMaxNestingDepth)
        return false;
    if (!m_ReportedDepth)
        ErrorStringMsg("JSON text nests deeper than %d levels; the deeper values are not read.", kJSONMaxNestingDepth);
    m_ReportedDepth = true;
    return true;
}

bool JSONRead::BeginField(const char* name, TransferMetaFlags metaFlags, const char* typeName, bool useTypeName,
                          EnteredValue& entered)
{
    const JSONNode* parent = m_CurrentNode;
    if (name != nullptr && (parent == nullptr || !AsValue(parent)->IsObject()))
        return false;
    const JSONNode* node = GetValueForKeyWithNameConversion(useTypeName ? typeName : m_CurrentTypeName, parent, name);
    if (node == nullptr || RefuseNesting())
        return false;
    entered = EnteredValue{parent, m_CurrentTypeName, m_ExpectedVersion};
    m_MetaStack.push_back(MetaFlagAndVersion{-1, metaFlags | TopMetaFlags()});
    m_CurrentNode = node;
    m_CurrentTypeName = typeName;
    ++m_Depth;
    return true;
}

void JSONRead::EndField(const EnteredValue& entered)
{
    m_MetaStack.pop_back();
    LeaveValue(entered);
}

bool JSONRead::EnterValue(const JSONNode* node, const char* typeName, EnteredValue& entered)
{
    if (RefuseNesting())
        return false;
    entered = EnteredValue{m_CurrentNode, m_CurrentTypeName, m_ExpectedVersion};
    // Each element finds its own version: elements of one array may be stored at different ones.
    m_MetaStack.back().version = -1;
    m_CurrentNode = node;
    m_CurrentTypeName = typeName;
    ++m_Depth;
    return true;
}

void JSONRead::LeaveValue(const EnteredValue& entered)
{
    --m_Depth;
    m_CurrentNode = entered.node;
    m_CurrentTypeName = entered.typeName;
    m_ExpectedVersion = entered.expectedVersion;
}

const JSONNode* JSONRead::GetValueForKey(const JSONNode* node, const char* key)
{
    if (node == nullptr)
        return nullptr;
    const JSONValue& value = *AsValue(node);
    if (value.IsObject())
        return key != nullptr ? Member(node, key) : nullptr;
    if (value.IsArray())
    {
        // The key is ignored: the open group's next element.
        const uint32_t index = m_IndexStack.back()++;
        return Element(node, index);
    }
    return nullptr;
}

const JSONNode* JSONRead::GetValueForKeyWithNameConversion(const char* typeName, const JSONNode* node, const char* key)
{
    const JSONNode* found = GetValueForKey(node, key);
    if (found != nullptr || typeName == nullptr || key == nullptr || !AsValue(node)->IsObject())
        return found;
    const AllowNameConversions* tables[] = {m_AllowNameConversions, GetGlobalAllowNameConversions()};
    for (const AllowNameConversions* table : tables)
    {
        const AllowNameConversions::OldNames* oldNames = GetAllowNameConversions(table, typeName, key);
        if (oldNames == nullptr)
            continue;
        for (const char* oldName : *oldNames)
        {
            if (const JSONNode* member = Member(node, oldName))
                return member;
        }
    }
    return nullptr;
}

const JSONNode* JSONRead::Member(const JSONNode* object, const char* name) const
{
    if (object == nullptr || !AsValue(object)->IsObject())
        return nullptr;
    const JSONValue& value = *AsValue(object);
    // The first member of the name: a text may hold several.
    const JSONValue::ConstMemberIterator member = value.FindMember(name);
    return member != value.MemberEnd() ? AsNode(&member->value) : nullptr;
}

const JSONNode* JSONRead::Element(const JSONNode* array, size_t index) const
{
    const JSONValue& value = *AsValue(array);
    return index < value.Size() ? AsNode(&value[oxlen_rapidjson::SizeType(index)]) : nullptr;
}

const JSONNode* JSONRead::MemberValue(const JSONNode* object, size_t index) const
{
    return AsNode(&(AsValue(object)->MemberBegin() + index)->value);
}

void JSONRead::MemberName(const JSONNode* object, size_t index, core::string& name) const
{
    const core::string_ref text = StringOf((AsValue(object)->MemberBegin() + index)->name);
    name.assign(text.data(), text.size());
}

int64_t JSONRead::ArrayLength() const
{
    const JSONValue* node = AsValue(m_CurrentNode);
    if (node == nullptr || node->IsNull())
        return 0;
    return node->IsArray() ? int64_t(node->Size()) : -1;
}

int64_t JSONRead::ObjectMemberCount() const
{
    const JSONValue* node = AsValue(m_CurrentNode);
    if (node == nullptr || node->IsNull())
        return 0;
    if (node->IsArray())
        return -2;
    return node->IsObject() ? int64_t(node->MemberCount()) : -1;
}

int JSONRead::GetDataVersion()
{
    MetaFlagAndVersion& top = m_MetaStack.back();
    if (top.version != -1)
        return top.version;
    const JSONNode* found = Member(m_CurrentNode, "serializedVersion");
    for (size_t i = m_NodeStack.size(); found == nullptr && i-- > 0;)
        found = Member(m_NodeStack[i], "serializedVersion");
    int version = 1;
    if (found != nullptr)
    {
        const JSONValue& value = *AsValue(found);
        if (value.IsInt())
            version = value.GetInt();
        else if (value.IsNumber())
            version = int(TruncateToInt64(value.GetDouble()));
        else if (value.IsString())
            version = StringToInt(StringOf(value));
        else
            version = 0;
    }
    top.version = version;
    return version;
}

void JSONRead::ReadBool(bool& data)
{
    const JSONValue* node = AsValue(m_CurrentNode);
    if (node != nullptr && node->IsBool())
        data = node->GetBool();
    else if (node != nullptr && node->IsString())
        data = StrIEquals(StringOf(*node), "true");
    else if (node != nullptr && node->IsNumber())
        data = node->GetDouble() != 0.0;
    else
        data = false;
}

void JSONRead::ReadCharacter(char& data)
{
    const JSONValue* node = AsValue(m_CurrentNode);
    if (node != nullptr && node->IsString() && node->GetStringLength() == 1)
        data = node->GetString()[0];
    else if (node != nullptr && node->IsInt())
        data = char(node->GetInt());
    else if (node != nullptr && node->IsNumber())
        data = char(TruncateToInt64(node->GetDouble()));
    else if (node != nullptr && node->IsString())
        data = char(StringToInt(StringOf(*node)));
    else
        data = 0;
}

void JSONRead::ReadSigned(int64_t& data, size_t size)
{
    const JSONValue* node = AsValue(m_CurrentNode);
    if (size == 8)
    {
        if ((TopMetaFlags() & kMetaInt64AsHexText) != 0 && node != nullptr && node->IsString())
            ReadHexBytes(*node, data);
        else if (!KeepsWideInteger(node))
            data = WideSignedOf(*node);
        return;
    }
    if (node != nullptr && node->IsInt())
        data = node->GetInt();
    else if (node != nullptr && node->IsNumber())
        data = TruncateToInt64(node->GetDouble());
    else if (node != nullptr && node->IsString())
        data = StringToInt(StringOf(*node));
    else
        data = 0;
}

void JSONRead::ReadUnsigned(uint64_t& data, size_t size)
{
    const JSONValue* node = AsValue(m_CurrentNode);
    const bool holdsBoolean = (TopMetaFlags() & kMetaByteIsBoolean) != 0;
    if (size == 8)
    {
        if ((TopMetaFlags() & kMetaInt64AsHexText) != 0 && node != nullptr && node->IsString())
            ReadHexBytes(*node, data);
        else if (!KeepsWideInteger(node))
            data = WideUnsignedOf(*node);
        return;
    }
    if (size == 1 && holdsBoolean && node != nullptr && node->IsBool())
    {
        data = node->GetBool() ? 1 : 0;
    }
    else if (node != nullptr && node->IsUint())
    {
        data = node->GetUint();
    }
    else if (node != nullptr && node->IsNumber())
    {
        // Negative numbers wrap: -5 in a 32-bit field is 4294967291.
        data = uint64_t(TruncateToInt64(node->GetDouble()));
    }
    else if (node != nullptr && node->IsString())
    {
        const core::string_ref text = StringOf(*node);
        if (holdsBoolean && StrIEquals(text, "true"))
            data = 1;
        else if (holdsBoolean && StrIEquals(text, "false"))
            data = 0;
        else
            data = uint64_t(int64_t(StringToInt(text)));
    }
    else
    {
        data = 0;
    }
}

void JSONRead::ReadFloat(float& data)
{
    const JSONValue* node = AsValue(m_CurrentNode);
    if (node != nullptr && node->IsNumber())
        data = float(node->GetDouble());
    else if (node != nullptr && node->IsString())
        data = SimpleStringToFloat(StringOf(*node));
    else
        data = 0.0f;
}

void JSONRead::ReadDouble(double& data)
{
    const JSONValue* node = AsValue(m_CurrentNode);
    if (node != nullptr && node->IsNumber())
        data = node->GetDouble();
    else if (node != nullptr && node->IsString())
        data = SimpleStringToFloat(StringOf(*node));
    else
        data = 0.0;
}

void JSONRead::TransferStringData(core::string& data)
{
    const JSONValue* node = AsValue(m_CurrentNode);
    if (node != nullptr && node->IsString())
    {
        const core::string_ref text = StringOf(*node);
        data.assign(text.data(), text.size());
        return;
    }
    core::string text(kMemTempAlloc);
    if (node != nullptr && node->IsBool())
        text = node->GetBool() ? "true" : "false";
    else if (node != nullptr && node->IsNumber())
        text = NumberText(*node);
    data.assign(text.c_str(), text.size());
}

const char* JSONRead::GetCurrentNodeString() const
{
    const JSONValue* node = AsValue(m_CurrentNode);
    return node != nullptr && node->IsString() ? node->GetString() : nullptr;
}

bool JSONRead::IsCurrentNodeObject() const
{
    const JSONValue* node = AsValue(m_CurrentNode);
    return node != nullptr && node->IsObject();
}

bool JSONRead::IsCurrentNodeArrayOrNull() const
{
    const JSONValue* node = AsValue(m_CurrentNode);
    return node == nullptr || node->IsNull() || node->IsArray();
}

int32_t JSONRead::ReadReferenceInstanceID()
{
    int32_t instanceID = 0;
    Transfer(instanceID, "instanceID");
    return instanceID;
}

Object* JSONRead::ReadReferencedObject(const Oxlen::Type* type)
{
    Object* object = Object::IDToPointer(ReadReferenceInstanceID());
    return object != nullptr && object->IsDerivedFrom(type) ? object : nullptr;
}

void JSONRead::BeginMetaGroup(const char* name)
{
    m_NodeStack.push_back(m_CurrentNode);
    m_CurrentNode = GetValueForKey(m_CurrentNode, name);
    m_IndexStack.push_back(0);
}

void JSONRead::EndMetaGroup()
{
    AssertMsg(!m_NodeStack.empty(), "EndMetaGroup without an open meta group");
    if (m_NodeStack.empty())
        return;
    m_IndexStack.pop_back();
    m_CurrentNode = m_NodeStack.back();
    m_NodeStack.pop_back();
}

int JSONRead::StartSequence()
{
    const JSONValue* node = AsValue(m_CurrentNode);
    return node != nullptr && node->IsArray() ? int(node->Size()) : 0;
}

void JSONRead::ResetCurrentNodeToOriginalState()
{
    m_CurrentNode = AsNode(static_cast<const JSONValue*>(&m_Document->document));
}
