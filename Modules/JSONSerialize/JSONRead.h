#pragma once
// JSONRead: the transfer visitor that fills transferred values from JSON text. The whole text is
// parsed when the reader is made; each field is then looked up by its name (or an older name,
// AllowNameConversions) among the members of the enclosing object. The reader is tolerant: a field
// whose member is missing keeps its value, a member of another JSON type is converted by the field's
// kind or ignored, members no field asks for are ignored. A text that does not parse leaves every
// field unchanged; the caller checks HasParseError. Free-form code navigates with meta groups,
// sequences and version queries. Values nested deeper than kJSONMaxNestingDepth are not read, with
// an error.
//
// One reader per thread; a text parsed in place must stay alive and unchanged while the reader lives.
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "Modules/JSONSerialize/JSONNode.h"
#include "Modules/JSONSerialize/JSONSerializeTraits.h"
#include "Runtime/BaseClasses/TypeContainer.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferBase.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/StringParsing.h"

class AllowNameConversions;
class Object;

namespace json_read_detail
{
template <class T>
inline constexpr bool kIsPair = false;
template <class First, class Second>
inline constexpr bool kIsPair<std::pair<First, Second>> = true;
} // namespace json_read_detail

class JSONRead : public TransferBase
{
public:
    // One entry per field being read: its data version (-1 until asked for) and effective meta flags.
    struct MetaFlagAndVersion
    {
        int32_t version;
        TransferMetaFlags metaFlags;
    };

    // With parseInPlace the text is parsed where it lies: it is changed and must stay alive.
    JSONRead(const char* text, TransferInstructionFlags flags, bool parseInPlace);
    ~JSONRead();

    static constexpr bool IsReading() { return true; }
    static constexpr bool IsWriting() { return false; }

    // RapidJSON's parse error code (0 for none) and the byte offset where parsing stopped.
    bool HasParseError() const;
    int GetParseError() const;
    size_t GetParseErrorOffset() const;
    bool IsRootObject() const;

    // A table of older field names tried before the global one; null for none.
    void SetAllowNameConversions(const AllowNameConversions* table) { m_AllowNameConversions = table; }
    // Whether the last Transfer found its member.
    bool DidReadLastProperty() const { return m_DidReadLastProperty; }

    // The version the structure being read is written at.
    void SetVersion(int version) { m_ExpectedVersion = version; }
    // The structure's "serializedVersion" (or an enclosing meta group's); 1 when there is none.
    int GetDataVersion();
    bool IsOldVersion(int version) { return GetDataVersion() == version; }
    bool IsCurrentVersion() { return GetDataVersion() == m_ExpectedVersion; }
    bool IsVersionSmallerOrEqual(int version) { return GetDataVersion() <= version; }
    void Align() {}

    // useTypeName: look the member up under the older names of T's own type instead of those of the
    // enclosing type. A null name inside a meta group opened on an array reads its next element.
    template <class T>
    void Transfer(T& data, const char* name, TransferMetaFlags metaFlags = kMetaNone, bool useTypeName = false);
    template <class T>
    void TransferWithTypeString(T& data, const char* name, const char*, TransferMetaFlags metaFlags = kMetaNone)
    {
        Transfer(data, name, metaFlags);
    }

    // These read the current node.
    template <class T>
    void TransferBasicData(T& data);
    void TransferStringData(core::string& data);
    // null empties the container; any other value that is not an array leaves it as it was.
    template <class T>
    void TransferSTLStyleArray(T& data, TransferMetaFlags metaFlags = kMetaNone);
    template <class T>
    void TransferSTLStyleSet(T& data, TransferMetaFlags metaFlags = kMetaNone);
    // An array of {"first", "second"} objects; of equal keys the first wins.
    template <class T>
    void TransferSTLStyleMap(T& data, TransferMetaFlags metaFlags = kMetaNone);
    // An object keyed by the key texts (of equal keys the last wins), or the array form.
    template <class T>
    void TransferSTLStyleMapAsObject(T& data, TransferMetaFlags metaFlags = kMetaNone);
    // With a node, its "first" and "second" (a missing one reads as null); without, the current
    // node, which must hold both or the pair stays as it was.
    template <class First, class Second>
    void TransferPair(std::pair<First, Second>& data, TransferMetaFlags metaFlags = kMetaNone,
                      const JSONNode* node = nullptr);
    template <class T>
    void TransferPPtr(PPtr<T>& data)
    {
        data.SetInstanceID(ReadReferenceInstanceID());
    }
    // Only registered objects of the class: the text names run-time instance ids.
    template <class T>
    void TransferImmediatePtr(ImmediatePtr<T>& data)
    {
        data = static_cast<T*>(ReadReferencedObject(TypeOf<T>()));
    }
    // The current node's characters when it is a string, else null.
    const char* GetCurrentNodeString() const;
    bool IsCurrentNodeObject() const;
    bool IsCurrentNodeArrayOrNull() const;

    // Free-form navigation. A group's member that is missing makes every read inside it find
    // nothing; groups end in the reverse order of their beginning.
    void BeginMetaGroup(const char* name);
    void EndMetaGroup();
    // The element count of the current node when it is an array, else 0.
    int StartSequence();
    void ResetCurrentNodeToOriginalState();

private:
    struct Document;
    // What entering a value changes, to be put back when it is left.
    struct EnteredValue
    {
        const JSONNode* node;
        const char* typeName;
        int expectedVersion;
    };

    JSONRead(const JSONRead&) = delete;
    JSONRead& operator=(const JSONRead&) = delete;

    // The type name that keys the older names of T's members.
    template <class T>
    static const char* TypeName();
    template <class T>
    void ReadValue(T& data);
    // Makes the field's member current; false when there is none (or it nests too deep).
    bool BeginField(const char* name, TransferMetaFlags metaFlags, const char* typeName, bool useTypeName,
                    EnteredValue& entered);
    void EndField(const EnteredValue& entered);
    // Makes node (null: a JSON null) the current node without a lookup, for elements and pair
    // members; false when it nests too deep.
    bool EnterValue(const JSONNode* node, const char* typeName, EnteredValue& entered);
    void LeaveValue(const EnteredValue& entered);
    template <class T>
    void ReadValueAt(const JSONNode* node, T& data);
    bool RefuseNesting();
    const JSONNode* GetValueForKey(const JSONNode* node, const char* key);
    const JSONNode* GetValueForKeyWithNameConversion(const char* typeName, const JSONNode* node, const char* key);
    TransferMetaFlags TopMetaFlags() const { return m_MetaStack.back().metaFlags; }

    // The current node as an array: -1 when it is neither an array nor null (nothing to change), 0
    // for null, else its length.
    int64_t ArrayLength() const;
    // The same for an object's members; an array gives -2.
    int64_t ObjectMemberCount() const;
    const JSONNode* Element(const JSONNode* array, size_t index) const;
    const JSONNode* MemberValue(const JSONNode* object, size_t index) const;
    const JSONNode* Member(const JSONNode* object, const char* name) const;
    void MemberName(const JSONNode* object, size_t index, core::string& name) const;
    template <class Key>
    static Key KeyFromText(const core::string& text);

    void ReadBool(bool& data);
    void ReadCharacter(char& data);
    void ReadSigned(int64_t& data, size_t size);
    void ReadUnsigned(uint64_t& data, size_t size);
    void ReadFloat(float& data);
    void ReadDouble(double& data);
    int32_t ReadReferenceInstanceID();
    Object* ReadReferencedObject(const Oxlen::Type* type);

    Document* m_Document;
    int m_ExpectedVersion = 1;
    const char* m_CurrentTypeName = nullptr;
    bool m_DidReadLastProperty = false;
    const JSONNode* m_CurrentNode;
    dynamic_array<MetaFlagAndVersion> m_MetaStack;
    // The enclosing nodes of the open meta groups, and the next element index of each group's array.
    dynamic_array<const JSONNode*> m_NodeStack;
    dynamic_array<uint32_t> m_IndexStack;
    const AllowNameConversions* m_AllowNameConversions = nullptr;
    int m_Depth = 0;
    bool m_ReportedDepth = false;
};

template <class T>
const char* JSONRead::TypeName()
{
    if constexpr (std::is_arithmetic_v<T>)
        return BasicTypeString<T>();
    else if constexpr (std::is_same_v<T, core::string>)
        return "string";
    else if constexpr (JSONSerializeTraits<T>::kDefined)
        return JSONSerializeTraits<T>::GetTypeString();
    else if constexpr (json_read_detail::kIsPair<T>)
        return "pair";
    else if constexpr (requires { T::GetTypeString(); })
        return T::GetTypeString();
    else if constexpr (requires(T & value, JSONRead & transfer) { value.Transfer(transfer); })
        return nullptr;
    else if constexpr (requires { SerializeTraits<T>::GetTypeString(); })
        return SerializeTraits<T>::GetTypeString();
    else
        return nullptr;
}

template <class T>
void JSONRead::Transfer(T& data, const char* name, TransferMetaFlags metaFlags, bool useTypeName)
{
    m_DidReadLastProperty = false;
    if ((metaFlags & kMetaOmittable) != 0 && HasFlag(kTransferSkipOmittable))
        return;
    EnteredValue entered;
    if (!BeginField(name, metaFlags, TypeName<T>(), useTypeName, entered))
        return;
    ReadValue(data);
    EndField(entered);
    m_DidReadLastProperty = true;
}

template <class T>
void JSONRead::ReadValue(T& data)
{
    if constexpr (std::is_arithmetic_v<T>)
        TransferBasicData(data);
    else if constexpr (std::is_same_v<T, core::string>)
        TransferStringData(data);
    else if constexpr (JSONSerializeTraits<T>::kDefined)
        JSONSerializeTraits<T>::Transfer(data, *this);
    else if constexpr (json_read_detail::kIsPair<T>)
        TransferPair(data);
    else
        SerializeTraits<T>::Transfer(data, *this);
}

template <class T>
void JSONRead::ReadValueAt(const JSONNode* node, T& data)
{
    EnteredValue entered;
    if (!EnterValue(node, TypeName<T>(), entered))
        return;
    ReadValue(data);
    LeaveValue(entered);
}

template <class T>
void JSONRead::TransferBasicData(T& data)
{
    static_assert(std::is_arithmetic_v<T>, "scalars only");
    if constexpr (std::is_same_v<T, bool>)
    {
        ReadBool(data);
    }
    else if constexpr (std::is_same_v<T, char>)
    {
        ReadCharacter(data);
    }
    else if constexpr (std::is_same_v<T, float>)
    {
        ReadFloat(data);
    }
    else if constexpr (std::is_floating_point_v<T>)
    {
        double value = double(data);
        ReadDouble(value);
        data = T(value);
    }
    else if constexpr (std::is_signed_v<T>)
    {
        // Wider values are cut to the field's width.
        int64_t value = int64_t(data);
        ReadSigned(value, sizeof(T));
        data = T(value);
    }
    else
    {
        uint64_t value = uint64_t(data);
        ReadUnsigned(value, sizeof(T));
        data = T(value);
    }
}

template <class T>
void JSONRead::TransferSTLStyleArray(T& data, TransferMetaFlags)
{
    if constexpr (std::is_same_v<T, core::string>)
    {
        // Strings reach here through their serialize traits.
        TransferStringData(data);
    }
    else
    {
        const int64_t length = ArrayLength();
        if (length < 0)
            return;
        if constexpr (requires { data.resize_initialized(size_t(length)); })
            data.resize_initialized(size_t(length));
        else
            data.resize(size_t(length));
        const JSONNode* array = m_CurrentNode;
        size_t index = 0;
        for (auto& element : data)
            ReadValueAt(Element(array, index++), element);
    }
}

template <class T>
void JSONRead::TransferSTLStyleSet(T& data, TransferMetaFlags)
{
    const int64_t length = ArrayLength();
    if (length < 0)
        return;
    data.clear();
    const JSONNode* array = m_CurrentNode;
    for (size_t index = 0; index < size_t(length); ++index)
    {
        typename T::value_type element{};
        ReadValueAt(Element(array, index), element);
        data.insert(std::move(element));
    }
}

template <class T>
void JSONRead::TransferSTLStyleMap(T& data, TransferMetaFlags metaFlags)
{
    const int64_t length = ArrayLength();
    if (length < 0)
        return;
    data.clear();
    const JSONNode* array = m_CurrentNode;
    for (size_t index = 0; index < size_t(length); ++index)
    {
        std::pair<typename T::key_type, typename T::mapped_type> entry{};
        TransferPair(entry, metaFlags, Element(array, index));
        data.insert(std::move(entry));
    }
}

template <class T>
void JSONRead::TransferSTLStyleMapAsObject(T& data, TransferMetaFlags metaFlags)
{
    typedef typename T::key_type Key;
    static_assert(std::is_same_v<Key, core::string> || std::is_integral_v<Key>, "string or integer keys");
    const int64_t count = ObjectMemberCount();
    if (count == -2)
    {
        TransferSTLStyleMap(data, metaFlags);
        return;
    }
    if (count < 0)
        return;
    data.clear();
    const JSONNode* object = m_CurrentNode;
    core::string name(kMemTempAlloc);
    for (size_t index = 0; index < size_t(count); ++index)
    {
        MemberName(object, index, name);
        typename T::mapped_type value{};
        ReadValueAt(MemberValue(object, index), value);
        data.insert_or_assign(KeyFromText<Key>(name), std::move(value));
    }
}

template <class Key>
Key JSONRead::KeyFromText(const core::string& text)
{
    if constexpr (std::is_same_v<Key, core::string>)
        return text;
    else if constexpr (std::is_signed_v<Key>)
        return Key(StringToSInt64(text));
    else
        return Key(StringToUInt64(text));
}

template <class First, class Second>
void JSONRead::TransferPair(std::pair<First, Second>& data, TransferMetaFlags, const JSONNode* node)
{
    const JSONNode* pair = node != nullptr ? node : m_CurrentNode;
    const JSONNode* first = Member(pair, "first");
    const JSONNode* second = Member(pair, "second");
    if (node == nullptr && (first == nullptr || second == nullptr))
        return;
    ReadValueAt(first, data.first);
    ReadValueAt(second, data.second);
}
