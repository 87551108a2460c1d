#include "Runtime/Misc/BootConfigKeyIndex.h"

#include "Runtime/Misc/BootConfigStrings.h"

namespace BootConfig
{
KeyIndex::KeyIndex() : m_Positions(kMemBootstrap), m_Slots(kMemBootstrap) {}

KeySlot* KeyIndex::Find(const char* name, size_t length)
{
    const auto found = m_Positions.find(core::string_ref(name, length));
    return found != m_Positions.end() ? &m_Slots[found->second] : nullptr;
}

KeySlot& KeyIndex::Add(Data::KeyEntry* key, size_t nameLength)
{
    m_Positions.insert(core::string_ref(key->name, nameLength), static_cast<uint32_t>(m_Slots.size()));
    return m_Slots.emplace_back(KeySlot{key, nullptr});
}

const Data::KeyEntry* KeyIndex::At(int position) const
{
    return position >= 0 && position < GetCount() ? m_Slots[static_cast<size_t>(position)].key : nullptr;
}

uint32_t KeyIndex::FoldedHash::operator()(core::string_ref name) const
{
    // FNV-1a over the folded bytes, then mixed, since the table keeps only the low bits.
    uint32_t hash = 2166136261u;
    for (char c : name)
        hash = (hash ^ FoldAsciiCase(c)) * 16777619u;
    return core::hash_detail::HashInteger32(hash);
}

bool KeyIndex::FoldedEqual::operator()(core::string_ref a, core::string_ref b) const
{
    return a.size() == b.size() && StrNICmp(a.data(), b.data(), a.size()) == 0;
}
} // namespace BootConfig
