#pragma once
// SafeBinaryRead: the reading visitor for stored data whose layout differs from the running code's
// (an older or newer version of a type, or the other byte order under kTransferSwapBytes). The
// stored type tree guides it: for each field the running Transfer names, the field is looked up by
// name (or by an older name, AllowNameConversions) among the stored children of the open field, its
// position computed by walking the stored bytes in between, and a scalar stored under another type
// converted through the conversion table. Fields the running code does not name are skipped; fields
// that are not stored keep their values. Nothing read from the data is trusted: an element or byte
// count is checked against the bytes left in the object before anything is sized by it, and a read
// or count outside the object puts the cache out of bounds (it logs the file as corrupted), which
// fails the object. One object, one thread; the conversion table is filled before loading starts.
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "Runtime/BaseClasses/TypeContainer.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/SerializedFileFormatBytes.h"
#include "Runtime/Serialize/TransferBase.h"
#include "Runtime/Serialize/TypeTreeIterator.h"
#include "Runtime/Utilities/DynamicArray.h"

class AllowNameConversions;
class Object;
struct LocalSerializedObjectIdentifier;

class SafeBinaryRead : public TransferBase
{
public:
    typedef uint64_t FileSize;
    // Converts the open field's stored value into the running field at `data`.
    typedef bool ConversionFunction(void* data, SafeBinaryRead& transfer);

    // One open field.
    struct StackedInfo
    {
        TypeTreeIterator type;
        const char* requestedTypeName;
        FileSize bytePosition;
        // The running code's version of the field (SetVersion), 1 until set.
        int version;
        // Where the next search among the field's children starts.
        FileSize cachedBytePosition;
        TypeTreeIterator cachedIterator;
    };
    // One open array.
    struct ArrayPositionInfo
    {
        int arrayPosition;
        FileSize cachedBytePosition;
        // The element whose start cachedBytePosition holds; kNoCachedElement when none.
        int cachedArrayPosition;
    };
    static constexpr int kNoCachedElement = 2147483647;

    SafeBinaryRead();
    // The stored root and the object's byte range; the caller starts the returned cache with
    // InitRead over the same range and ends it with End.
    CachedReader& Init(const TypeTreeIterator& storedRoot, FileSize basePosition, int64_t byteSize,
                       TransferInstructionFlags flags, RegistryProvider* provider);
    CachedReader& GetCachedReader() { return m_Cache; }

    static constexpr bool IsReading() { return true; }
    static constexpr bool IsWriting() { return false; }

    // A table of older field names tried before the global one; null for none.
    void SetAllowNameConversions(const AllowNameConversions* table) { m_AllowNameConversions = table; }
    // Whether the field ended last was stored.
    bool DidReadLastProperty() const { return m_DidReadLastProperty; }

    void SetVersion(int version);
    bool IsOldVersion(int version) const;
    bool IsCurrentVersion() const;
    bool IsVersionSmallerOrEqual(int version) const;
    // Positions come from the stored tree.
    void Align() {}

    // 0 not stored; -1 stored under a type the field cannot be read as (`*converter` then names the
    // registered conversion, if any); 1 stored; 2 stored with a fixed size and no alignment inside.
    // Every non-zero result is ended with EndTransfer.
    int BeginTransfer(const char* name, const char* typeName, ConversionFunction** converter, bool acceptOtherTypeName);
    void EndTransfer();
    // Opens the array and gives its stored element count, or leaves `count` when none is stored. A
    // count the object's remaining bytes cannot hold puts the cache out of bounds and gives 0.
    bool BeginArrayTransfer(const char* name, const char* typeName, int32_t& count);
    void EndArrayTransfer();
    // Script objects name their root after their script class.
    void OverrideRootTypeName(const char* name);

    // Advances `position` past the stored bytes of `node`. A node whose type flags meet `stopFlags`
    // ends the whole walk and clears them.
    void Walk(const TypeTreeIterator& node, FileSize* position, uint8_t& stopFlags);

    // The object's root "Base", then its Transfer.
    template <class T>
    void TransferObjectRoot(T& object)
    {
        ConversionFunction* converter = nullptr;
        const int result = BeginObjectTransfer(object, &converter);
        if (result == 0)
            return;
        if (result > 0)
            object.Transfer(*this);
        else if (converter != nullptr)
            converter(&object, *this);
        EndTransfer();
    }

    template <class T>
    void Transfer(T& data, const char* name, TransferMetaFlags metaFlags = kMetaNone);
    template <class T>
    void TransferWithTypeString(T& data, const char* name, const char* typeName,
                                TransferMetaFlags metaFlags = kMetaNone);

    // The open field's stored value; conversion functions read the stored type through it too.
    template <class T>
    void TransferBasicData(T& data)
    {
        if constexpr (std::is_same_v<T, bool>)
        {
            // Any byte but 0 is true: other bytes are not values a bool may hold.
            uint8_t byte = 0;
            ReadActiveValue(byte);
            data = byte != 0;
        }
        else
        {
            ReadActiveValue(data);
        }
    }
    template <class T>
    void TransferSTLStyleArray(T& data, TransferMetaFlags metaFlags = kMetaNone);
    template <class T>
    void TransferSTLStyleMap(T& data, TransferMetaFlags metaFlags = kMetaNone);
    template <class T>
    void TransferPPtr(PPtr<T>& data)
    {
        data.SetInstanceID(ReadReferenceInstanceID());
    }
    template <class T>
    void TransferImmediatePtr(ImmediatePtr<T>& data)
    {
        data = static_cast<T*>(ReadImmediateReference(TypeOf<T>()));
    }
    // The stored byte count of the typeless array `name` (0 when not stored); the read position then
    // stands at its bytes.
    void TransferTypeless(unsigned* byteSize, const char* name, TransferMetaFlags metaFlags = kMetaNone);
    // The bytes at the read position; nothing for a null destination.
    void TransferTypelessData(unsigned byteSize, void* data, int metaFlags = 0);
    // The StreamingInfo stored under `name`, its path then put under the resource folder.
    void TransferResourceImage(ActiveResourceImage image, const char* name, StreamingInfo& info, void* data,
                               unsigned size, int flags, const Oxlen::Type* type);
    void ReadDirect(void* data, int size);

    // The conversion table, keyed by (stored type name, requested type name). Filled before loading
    // starts and only read while objects are read.
    static void RegisterConverter(const char* storedType, const char* requestedType, ConversionFunction* function);
    static void CleanupConverterTable();
    // The standard conversions between the integer and floating-point types, once per process: after
    // CleanupStdConverters the table stays empty.
    static void InitializeStdConverters();
    static void CleanupStdConverters();
    static ConversionFunction* FindConverter(const char* storedType, const char* requestedType);

private:
    // Scalars and engine strings must be stored under their own type (or be converted); everything
    // else reads through its own Transfer whatever its stored type is called.
    template <class T>
    static constexpr bool kAcceptsOtherTypeName = !std::is_arithmetic_v<T> && !std::is_same_v<T, core::string>;
    // The type name the running code asks for; a reference's is composed in `storage`.
    template <class T>
    static const char* RequestedTypeName(core::string& storage);
    // "PPtr<" + the class name + ">".
    static const char* ReferenceTypeName(const Oxlen::Type* target, core::string& storage);
    // The open field's stored value as a T, in native byte order.
    template <class T>
    void ReadActiveValue(T& value)
    {
        m_Cache.Read(value, size_t(m_CurrentStackInfo->bytePosition));
        if (HasFlag(kTransferSwapBytes))
            value = SwapFormatBytes(value);
    }
    int BeginObjectTransfer(Object& object, ConversionFunction** converter);
    void PushStackInfo(const TypeTreeIterator& type, const char* requestedTypeName, FileSize position);
    // The child of the open field named `name` (or an older name of it) and its position; false when
    // none is stored.
    bool FindStoredChild(const char* name, TypeTreeIterator& match, FileSize& position);
    bool IsOlderName(const char* fieldName, const char* storedName) const;
    // The position of the open array's next element, whose first one starts at `start`.
    FileSize ElementPosition(const TypeTreeIterator& element, FileSize start);
    // Whether `count` elements of `element` can lie in the object's bytes from `position` on; when
    // not, the cache is out of bounds.
    bool IsCountInRange(int64_t count, const TypeTreeIterator& element, FileSize position);
    // The open field's stored size, when it is fixed.
    FileSize ActiveByteSize() const;
    // The data position of a typeless array, or of an array being read in one block.
    FileSize ArrayDataPosition() const { return m_CurrentStackInfo->bytePosition + sizeof(int32_t); }
    template <class T>
    void ReadElements(T& data, const char* elementTypeName);
    LocalSerializedObjectIdentifier ReadReference();
    int32_t ReadReferenceInstanceID();
    Object* ReadImmediateReference(const Oxlen::Type* type);

    CachedReader m_Cache;
    FileSize m_BaseBytePosition = 0;
    int64_t m_BaseByteSize = 0;
    TypeTreeIterator m_OldBaseType;
    StackedInfo* m_CurrentStackInfo = nullptr;
    ArrayPositionInfo* m_CurrentPositionInArray = nullptr;
    dynamic_array<StackedInfo> m_StackInfo;
    dynamic_array<ArrayPositionInfo> m_PositionInArray;
    bool m_DidReadLastProperty = false;
    const AllowNameConversions* m_AllowNameConversions = nullptr;
};

namespace safe_binary_read_detail
{
// Elements a read does not find keep their initial value.
template <class T>
void ResizeInitialized(T& container, size_t count)
{
    container.resize(count);
}

template <class T, size_t Align>
void ResizeInitialized(dynamic_array<T, Align>& container, size_t count)
{
    container.resize_initialized(count);
}
} // namespace safe_binary_read_detail

namespace safe_binary_read_detail
{
template <class T>
struct ReferenceTarget
{
    typedef void Type;
};
template <class T>
struct ReferenceTarget<PPtr<T>>
{
    typedef T Type;
};
template <class T>
struct ReferenceTarget<ImmediatePtr<T>>
{
    typedef T Type;
};
} // namespace safe_binary_read_detail

template <class T>
const char* SafeBinaryRead::RequestedTypeName(core::string& storage)
{
    typedef typename safe_binary_read_detail::ReferenceTarget<T>::Type Target;
    if constexpr (std::is_void_v<Target>)
        return SerializeTraits<T>::GetTypeString();
    else
        return ReferenceTypeName(TypeOf<Target>(), storage);
}

template <class T>
void SafeBinaryRead::Transfer(T& data, const char* name, TransferMetaFlags metaFlags)
{
    core::string storage(kMemTempAlloc);
    TransferWithTypeString(data, name, RequestedTypeName<T>(storage), metaFlags);
}

template <class T>
void SafeBinaryRead::TransferWithTypeString(T& data, const char* name, const char* typeName, TransferMetaFlags)
{
    ConversionFunction* converter = nullptr;
    const int result = BeginTransfer(name, typeName, &converter, kAcceptsOtherTypeName<T>);
    if (result == 0)
        return;
    if (result > 0)
        SerializeTraits<T>::Transfer(data, *this);
    else if (converter != nullptr)
        converter(&data, *this);
    EndTransfer();
}

template <class T>
void SafeBinaryRead::TransferSTLStyleArray(T& data, TransferMetaFlags)
{
    typedef typename T::value_type Element;
    int32_t count = int32_t(data.size());
    if (!BeginArrayTransfer("Array", "Array", count))
        return;
    safe_binary_read_detail::ResizeInitialized(data, size_t(count));
    if (data.size() != 0)
    {
        core::string storage(kMemTempAlloc);
        ReadElements(data, RequestedTypeName<Element>(storage));
    }
    EndArrayTransfer();
}

template <class T>
void SafeBinaryRead::ReadElements(T& data, const char* elementTypeName)
{
    typedef typename T::value_type Element;
    const int result = BeginTransfer("data", elementTypeName, nullptr, kAcceptsOtherTypeName<Element>);
    m_CurrentPositionInArray->arrayPosition = 0;
    if (result == 2)
    {
        // Fixed-size elements: each one's position is a multiple of the size from the first.
        const FileSize first = m_CurrentStackInfo->bytePosition;
        const FileSize size = ActiveByteSize();
        if constexpr (kIsBlockCopyable<Element> && requires(T & container) { container.data(); })
        {
            if (size == sizeof(Element) && !HasFlag(kTransferSwapBytes))
            {
                m_Cache.SetPosition(size_t(first));
                m_Cache.Read(data.data(), data.size() * sizeof(Element));
                EndTransfer();
                return;
            }
        }
        FileSize position = first;
        for (Element& value : data)
        {
            // Deeper fields may have moved the stack since the last element.
            StackedInfo& element = *m_CurrentStackInfo;
            element.bytePosition = element.cachedBytePosition = position;
            element.cachedIterator = element.type.Children();
            element.version = 1;
            ++m_CurrentPositionInArray->arrayPosition;
            SerializeTraits<Element>::Transfer(value, *this);
            position += size;
        }
        EndTransfer();
        return;
    }
    if (result != 0)
        EndTransfer();
    for (Element& value : data)
        TransferWithTypeString(value, "data", elementTypeName);
}

template <class T>
void SafeBinaryRead::TransferSTLStyleMap(T& data, TransferMetaFlags)
{
    int32_t count = int32_t(data.size());
    if (!BeginArrayTransfer("Array", "Array", count))
        return;
    data.clear();
    for (int32_t i = 0; i < count; ++i)
    {
        std::pair<typename T::key_type, typename T::mapped_type> entry{};
        const int result = BeginTransfer("data", "pair", nullptr, true);
        if (result == 0)
            continue;
        if (result > 0)
        {
            SerializeTraits<decltype(entry)>::Transfer(entry, *this);
            data.insert(std::move(entry));
        }
        EndTransfer();
    }
    EndArrayTransfer();
}
