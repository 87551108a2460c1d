#pragma once
// RemapPPtrTransfer: the visitor that runs a type's Transfer for its object references only. Each
// reference (PPtr, ImmediatePtr) is handed to the caller's GenerateIDFunctor with its instance id and
// the meta flags accumulated from the enclosing fields; with readPPtrs the functor's answer replaces
// the reference. Fields whose type holds no reference (scalars, strings, containers of them) are not
// visited at all. One walk (one object, or one object tree through the functor), one thread.
#include <cstddef>
#include <cstdint>
#include <map>
#include <type_traits>
#include <utility>
#include <vector>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Serialize/GenerateIDFunctor.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferBase.h"
#include "Runtime/Utilities/DynamicArray.h"

template <class T, size_t N>
class StaticArrayTransfer;

// Whether a value of T may hold an object reference. Structures are taken to: their Transfer runs,
// and the fields in it that hold none cost nothing.
template <class T>
inline constexpr bool kMightContainPPtr = !std::is_arithmetic_v<T>;
template <>
inline constexpr bool kMightContainPPtr<core::string> = false;
template <class T, size_t Align>
inline constexpr bool kMightContainPPtr<dynamic_array<T, Align>> = kMightContainPPtr<T>;
template <class T, class Allocator>
inline constexpr bool kMightContainPPtr<std::vector<T, Allocator>> = kMightContainPPtr<T>;
template <class T, size_t N>
inline constexpr bool kMightContainPPtr<StaticArrayTransfer<T, N>> = kMightContainPPtr<T>;
template <class First, class Second>
inline constexpr bool kMightContainPPtr<std::pair<First, Second>> =
    kMightContainPPtr<First> || kMightContainPPtr<Second>;
template <class Key, class Value, class Compare, class Allocator>
inline constexpr bool kMightContainPPtr<std::map<Key, Value, Compare, Allocator>> =
    kMightContainPPtr<Key> || kMightContainPPtr<Value>;
template <class Key, class Value, class Compare, class Allocator>
inline constexpr bool kMightContainPPtr<std::multimap<Key, Value, Compare, Allocator>> =
    kMightContainPPtr<Key> || kMightContainPPtr<Value>;

class RemapPPtrTransfer : public TransferBase
{
public:
    // The functor is set before the walk.
    RemapPPtrTransfer(TransferInstructionFlags flags, bool readPPtrs, bool storeManagedReferences = false);

    static constexpr bool IsReading() { return false; }
    static constexpr bool IsWriting() { return false; }
    bool IsReadingPPtr() const { return m_ReadPPtrs; }
    // Read by managed-object serialization: a managed field takes the object of its visited id.
    bool IsStoringManagedReferences() const { return m_StoreManagedReferences; }

    void SetGenerateIDFunctor(GenerateIDFunctor* functor) { m_GenerateIDFunctor = functor; }
    GenerateIDFunctor* GetGenerateIDFunctor() const { return m_GenerateIDFunctor; }

    // PPtrs are left out of the walk: only direct object pointers reach the functor.
    void SetVisitDirectPointersOnly(bool only) { m_DirectPointersOnly = only; }

    // Whether the last reference visited was rewritten; a later field without references keeps it.
    bool DidReadLastPPtrProperty() const { return m_DidReadLastPPtrProperty; }
    void ClearDidReadLastPPtrProperty() { m_DidReadLastPPtrProperty = false; }

    // The flags of a field and of the fields around it, as the functor sees them.
    void PushMetaFlag(TransferMetaFlags flags);
    void PopMetaFlag();
    TransferMetaFlags GetCurrentMetaMask() const { return m_CurrentMetaMask; }

    void SetVersion(int) {}
    bool IsOldVersion(int) const { return false; }
    bool IsCurrentVersion() const { return true; }
    bool IsVersionSmallerOrEqual(int) const { return false; }
    void Align() {}

    template <class T>
    void Transfer(T& data, const char* name, TransferMetaFlags metaFlags = kMetaNone);
    template <class T>
    void TransferWithTypeString(T& data, const char* name, const char*, TransferMetaFlags metaFlags = kMetaNone)
    {
        Transfer(data, name, metaFlags);
    }
    template <class T>
    void TransferBasicData(T&)
    {
    }
    template <class T>
    void TransferSTLStyleArray(T& data, TransferMetaFlags metaFlags = kMetaNone);
    template <class T>
    void TransferSTLStyleMap(T& data, TransferMetaFlags metaFlags = kMetaNone);
    template <class T>
    void TransferPPtr(PPtr<T>& data)
    {
        if (m_DirectPointersOnly)
            return;
        int32_t instanceID = data.GetInstanceID();
        if (VisitReference(instanceID))
            data.SetInstanceID(instanceID);
    }
    template <class T>
    void TransferImmediatePtr(ImmediatePtr<T>& data)
    {
        const T* target = data;
        const int32_t previousID = target != nullptr ? target->GetInstanceID() : 0;
        int32_t instanceID = previousID;
        // A pointer already at the object of its id stays: looking the id up again could load it.
        if (VisitReference(instanceID) && instanceID != previousID)
            data.SetInstanceID(instanceID);
    }
    // Raw bytes and streamed data hold no references; the size stays as the type set it.
    void TransferTypeless(unsigned*, const char*, TransferMetaFlags = kMetaNone) {}
    void TransferTypelessData(unsigned, void*, int = 0) {}
    void TransferResourceImage(ActiveResourceImage, const char*, StreamingInfo&, void*, unsigned, int,
                               const Oxlen::Type*)
    {
    }

private:
    // Asks the functor; true (with `instanceID` replaced) when the reference is to be rewritten.
    bool VisitReference(int32_t& instanceID);

    GenerateIDFunctor* m_GenerateIDFunctor = nullptr;
    dynamic_array<TransferMetaFlags> m_MetaMaskStack;
    TransferMetaFlags m_CurrentMetaMask = kMetaNone;
    bool m_ReadPPtrs;
    bool m_DidReadLastPPtrProperty = false;
    bool m_StoreManagedReferences;
    bool m_DirectPointersOnly = false;
};

template <class T>
void RemapPPtrTransfer::Transfer(T& data, const char*, TransferMetaFlags metaFlags)
{
    if constexpr (kMightContainPPtr<T>)
    {
        if (metaFlags != kMetaNone)
            PushMetaFlag(metaFlags);
        SerializeTraits<T>::Transfer(data, *this);
        if (metaFlags != kMetaNone)
            PopMetaFlag();
    }
}

template <class T>
void RemapPPtrTransfer::TransferSTLStyleArray(T& data, TransferMetaFlags)
{
    if constexpr (kMightContainPPtr<typename T::value_type>)
    {
        for (auto& element : data)
            Transfer(element, "data");
    }
}

template <class T>
void RemapPPtrTransfer::TransferSTLStyleMap(T& data, TransferMetaFlags)
{
    typedef typename T::key_type Key;
    typedef typename T::mapped_type Value;
    if constexpr (kMightContainPPtr<Key>)
    {
        // A rewritten key moves its entry: the map is rebuilt from the visited entries.
        dynamic_array<std::pair<Key, Value>> entries(kMemTempAlloc);
        for (auto& entry : data)
            entries.push_back(std::pair<Key, Value>(entry.first, entry.second));
        for (std::pair<Key, Value>& entry : entries)
        {
            Transfer(entry.first, "first");
            Transfer(entry.second, "second");
        }
        if (!m_ReadPPtrs)
            return;
        data.clear();
        for (std::pair<Key, Value>& entry : entries)
            data.insert(std::move(entry));
    }
    else if constexpr (kMightContainPPtr<Value>)
    {
        for (auto& entry : data)
            Transfer(entry.second, "second");
    }
}
