#pragma once
// JSONWrite: the transfer visitor that turns a transfer into JSON text. While the transferring code
// calls it, it builds a document in memory: each field becomes a member named exactly as the field,
// in transfer order, a structure an object of its fields, a container an array (a map an array of
// {"first", "second"} objects, or an object keyed by the key texts when the type asks for that), a
// reference {"instanceID": n}, and a structure's version the string member "serializedVersion".
// OutputToString then prints it compactly or indented by four blanks, non-finite numbers as NaN,
// Infinity and -Infinity. Free-form code builds nested objects and arrays with meta groups and
// sequences. Values nested deeper than kJSONMaxNestingDepth are left out with an error.
//
// One visitor per transfer and thread; it owns its document and releases everything when destroyed.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <type_traits>
#include <utility>

#include "Modules/JSONSerialize/JSONNode.h"
#include "Modules/JSONSerialize/JSONSerializeTraits.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferBase.h"
#include "Runtime/Utilities/DynamicArray.h"

class JSONWrite : public TransferBase
{
public:
    explicit JSONWrite(TransferInstructionFlags flags);
    ~JSONWrite();

    static constexpr bool IsReading() { return false; }
    static constexpr bool IsWriting() { return true; }

    // Adds "serializedVersion" to the current node, for every version, 1 included.
    void SetVersion(int version);
    bool IsOldVersion(int) const { return false; }
    bool IsCurrentVersion() const { return true; }
    bool IsVersionSmallerOrEqual(int) const { return false; }
    void Align() {}

    // A field marked kMetaOmittable is left out under kTransferSkipOmittable.
    template <class T>
    void Transfer(T& data, const char* name, TransferMetaFlags metaFlags = kMetaNone);
    template <class T>
    void TransferWithTypeString(T& data, const char* name, const char*, TransferMetaFlags metaFlags = kMetaNone)
    {
        Transfer(data, name, metaFlags);
    }

    // These fill the current node.
    template <class T>
    void TransferBasicData(T& data);
    template <class T>
    void TransferSTLStyleArray(T& data, TransferMetaFlags metaFlags = kMetaNone);
    template <class T>
    void TransferSTLStyleSet(T& data, TransferMetaFlags metaFlags = kMetaNone);
    template <class T>
    void TransferSTLStyleMap(T& data, TransferMetaFlags metaFlags = kMetaNone);
    // Member names are the keys: strings up to their first NUL, integers in decimal.
    template <class T>
    void TransferSTLStyleMapAsObject(T& data, TransferMetaFlags metaFlags = kMetaNone);
    template <class T>
    void TransferPPtr(PPtr<T>& data)
    {
        WriteReference(data.GetInstanceID());
    }
    template <class T>
    void TransferImmediatePtr(ImmediatePtr<T>& data)
    {
        const T* target = data;
        WriteReference(target != nullptr ? target->GetInstanceID() : 0);
    }
    // The current node becomes a string holding a copy of text.
    void TransferStringToCurrentNode(const char* text);

    // Free-form building. A group is an object (or, after StartSequence, an array) added to the
    // enclosing group or the root under its name when it ends; groups nest only with each other.
    void BeginMetaGroup(const char* name);
    void EndMetaGroup();
    // Fields transferred next are the array's elements, their names ignored.
    void StartSequence(int count);

    // Replaces the root by the value of its first member of that name (or its first member); nothing
    // when there is none. Emits an array, a string or a nested object as the whole text.
    void Unwrap(const char* name);
    // Replaces out by the text; the document stays, so printing can be repeated.
    void OutputToString(core::string& out, bool prettyPrint) const;

private:
    struct Document;

    JSONWrite(const JSONWrite&) = delete;
    JSONWrite& operator=(const JSONWrite&) = delete;

    template <class T>
    void WriteValue(T& data);
    // Opens a field's node and makes it current; null (and nothing opened) when it would nest
    // too deep. The result is the node to add it to.
    JSONNode* BeginField(TransferMetaFlags metaFlags);
    void EndField(JSONNode* parent, const char* name);
    TransferMetaFlags TopMetaFlags() const { return TransferMetaFlags(m_MetaFlags.back()); }

    void WriteBool(bool value);
    void WriteCharacter(char value);
    void WriteSigned(int64_t value, size_t size);
    void WriteUnsigned(uint64_t value, size_t size);
    void WriteDouble(double value);
    void WriteReference(int32_t instanceID);
    // The current node becomes an empty array with room for `count` elements, or an empty object.
    void MakeCurrentArray(size_t count);
    void MakeCurrentObject();

    Document* m_Document;
    // The effective meta flags of the value being written on top; starts with 0.
    dynamic_array<int32_t> m_MetaFlags;
    JSONNode* m_CurrentNode;
    int m_Depth = 0;
};

template <class T>
void JSONWrite::Transfer(T& data, const char* name, TransferMetaFlags metaFlags)
{
    if ((metaFlags & kMetaOmittable) != 0 && HasFlag(kTransferSkipOmittable))
        return;
    JSONNode* parent = BeginField(metaFlags);
    if (parent == nullptr)
        return;
    WriteValue(data);
    EndField(parent, name);
}

template <class T>
void JSONWrite::WriteValue(T& data)
{
    if constexpr (std::is_arithmetic_v<T>)
        TransferBasicData(data);
    else if constexpr (std::is_same_v<T, core::string>)
        TransferStringToCurrentNode(data.c_str());
    else if constexpr (JSONSerializeTraits<T>::kDefined)
        JSONSerializeTraits<T>::Transfer(data, *this);
    else
        SerializeTraits<T>::Transfer(data, *this);
}

template <class T>
void JSONWrite::TransferBasicData(T& data)
{
    static_assert(std::is_arithmetic_v<T>, "scalars only");
    if constexpr (std::is_same_v<T, bool>)
        WriteBool(data);
    else if constexpr (std::is_same_v<T, char>)
        WriteCharacter(data);
    else if constexpr (std::is_floating_point_v<T>)
        WriteDouble(double(data));
    else if constexpr (std::is_signed_v<T>)
        WriteSigned(int64_t(data), sizeof(T));
    else
        WriteUnsigned(uint64_t(data), sizeof(T));
}

template <class T>
void JSONWrite::TransferSTLStyleArray(T& data, TransferMetaFlags metaFlags)
{
    if constexpr (std::is_same_v<T, core::string>)
    {
        // Strings reach here through their serialize traits.
        TransferStringToCurrentNode(data.c_str());
    }
    else
    {
        MakeCurrentArray(data.size());
        for (auto& element : data)
            Transfer(element, "data", metaFlags);
    }
}

template <class T>
void JSONWrite::TransferSTLStyleSet(T& data, TransferMetaFlags metaFlags)
{
    typedef typename T::value_type Element;
    MakeCurrentArray(data.size());
    for (const Element& element : data)
        Transfer(const_cast<Element&>(element), "data", metaFlags);
}

template <class T>
void JSONWrite::TransferSTLStyleMap(T& data, TransferMetaFlags metaFlags)
{
    typedef typename T::key_type Key;
    typedef typename T::mapped_type Mapped;
    MakeCurrentArray(data.size());
    for (auto& entry : data)
    {
        // The pair of references transfers as {"first": key, "second": value}.
        std::pair<Key&, Mapped&> pair(const_cast<Key&>(entry.first), entry.second);
        Transfer(pair, "data", metaFlags);
    }
}

template <class T>
void JSONWrite::TransferSTLStyleMapAsObject(T& data, TransferMetaFlags metaFlags)
{
    typedef typename T::key_type Key;
    static_assert(std::is_same_v<Key, core::string> || std::is_integral_v<Key>, "string or integer keys");
    MakeCurrentObject();
    for (auto& entry : data)
    {
        if constexpr (std::is_same_v<Key, core::string>)
        {
            Transfer(entry.second, entry.first.c_str(), metaFlags);
        }
        else
        {
            char text[24];
            if constexpr (std::is_signed_v<Key>)
                snprintf(text, sizeof(text), "%lld", (long long)entry.first);
            else
                snprintf(text, sizeof(text), "%llu", (unsigned long long)entry.first);
            Transfer(entry.second, text, metaFlags);
        }
    }
}
