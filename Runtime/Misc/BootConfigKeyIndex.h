#pragma once
// The lookup index of a boot configuration (BootConfig::Data): each key's slot by its name, compared
// ASCII case-insensitively like the key list itself, and by its position in the list. Without it
// every lookup and every new key walked the list, so reading a file of n keys took n^2/2 steps.
// It lives under kMemBootstrap, which stays on the system heap for the whole run: the global
// configuration is filled before the engine's allocators exist and emptied after they are gone.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Containers/HashMap.h"
#include "Runtime/Core/Containers/StringRef.h"
#include "Runtime/Misc/BootConfigData.h"
#include "Runtime/Utilities/DynamicArray.h"

namespace BootConfig
{
// A key of the list and the last of its values, so that appending a value needs no walk either.
struct KeySlot
{
    Data::KeyEntry* key;
    Data::ValueEntry* lastValue;
};

class KeyIndex
{
public:
    KeyIndex();
    KeyIndex(const KeyIndex&) = delete;
    KeyIndex& operator=(const KeyIndex&) = delete;

    // The slot of the key named by name[0, length), or null.
    KeySlot* Find(const char* name, size_t length);
    // Indexes a key that is new to the list, which the index must outlive. Returns its slot.
    KeySlot& Add(Data::KeyEntry* key, size_t nameLength);
    // The key at that position of the list, or null.
    const Data::KeyEntry* At(int position) const;
    int GetCount() const { return static_cast<int>(m_Slots.size()); }

private:
    struct FoldedHash
    {
        uint32_t operator()(core::string_ref name) const;
    };
    struct FoldedEqual
    {
        bool operator()(core::string_ref a, core::string_ref b) const;
    };

    // Names point into the key entries; positions index m_Slots.
    core::hash_map<core::string_ref, uint32_t, FoldedHash, FoldedEqual> m_Positions;
    dynamic_array<KeySlot> m_Slots;
};
} // namespace BootConfig
