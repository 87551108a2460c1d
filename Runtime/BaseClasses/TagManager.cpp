#include "Runtime/BaseClasses/TagManager.h"

#include <algorithm>
#include <cstdio>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/RegisterOxlenClass.h"
#include "Runtime/BaseClasses/TypeAttributes.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/TransferObject.h"

OXLEN_IMPLEMENT_OBJECT(TagManager, 78);

namespace
{
constexpr char kDefaultSortingLayerName[] = "Default";
constexpr char kUnknownSortingLayerName[] = "<unknown layer>";
} // namespace

TagManager::TagManager(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_SortingLayers(label), m_DefaultSortingLayerIndex(0)
{
    const MemLabelId mapsLabel(label.identifier);
    m_Maps = OXLEN_NEW_AUTOLABEL(Maps, mapsLabel, "Managers", "LayerTagManager");
    m_LayerRoot = MemLabelId(label.identifier, get_root_reference(m_Maps, mapsLabel));
    RegisterDefaultTagsAndLayerMasks();
}

TagManager::~TagManager()
{
    ThreadedCleanup();
}

void TagManager::ThreadedCleanup()
{
    // The root goes with the maps' block.
    OXLEN_DELETE(m_Maps, MemLabelId(m_LayerRoot.identifier));
}

const ConstVariantRef* TagManager::RegisterAttributes(size_t& count)
{
    static const HasNoReferencesAttribute noReferences;
    static const ConstVariantRef attributes[] = {ConstVariantRef::Of(noReferences)};
    count = 1;
    return attributes;
}

core::string TagManager::MakeString(const core::string& text) const
{
    return core::string(text, m_LayerRoot);
}

SortingLayerEntry TagManager::DefaultSortingLayer() const
{
    return SortingLayerEntry{core::string(kDefaultSortingLayerName, GetMemoryLabel()), 0};
}

void TagManager::RegisterDefaultTagsAndLayerMasks()
{
    m_Maps->stringToTag.clear();
    m_Maps->tagToString.clear();
    m_Maps->stringToLayer.clear();
    for (core::string& name : m_LayerNames)
        name.clear();
    m_SortingLayers.clear_dealloc();
    m_SortingLayers.push_back(DefaultSortingLayer());
    m_DefaultSortingLayerIndex = 0;
#define OXLEN_BUILTIN_TAG(number, name) RegisterTag(number, core::string(name));
#define OXLEN_BUILTIN_LAYER(index, name)
#include "Runtime/BaseClasses/TagManagerDefaults.def"
#undef OXLEN_BUILTIN_TAG
#undef OXLEN_BUILTIN_LAYER
#define OXLEN_BUILTIN_TAG(number, name)
#define OXLEN_BUILTIN_LAYER(index, name) RegisterLayer(index, core::string(name));
#include "Runtime/BaseClasses/TagManagerDefaults.def"
#undef OXLEN_BUILTIN_TAG
#undef OXLEN_BUILTIN_LAYER
}

void TagManager::LogAlreadyRegistered(const char* what, const core::string& name) const
{
    const core::string message = what + name + " already registered";
    DebugStringToFile(message.c_str(), __FILE__, __LINE__, -1, kLogModeLog, GetInstanceID());
}

void TagManager::RegisterTag(unsigned tag, const core::string& name)
{
    if (!m_Maps->stringToTag.emplace(MakeString(name), tag).second && !name.empty())
        LogAlreadyRegistered("Default GameObject Tag: ", name);
    if (!m_Maps->tagToString.emplace(tag, MakeString(name)).second)
        LogAlreadyRegistered("Default GameObject Tag for name: ", name);
}

void TagManager::RegisterLayer(unsigned layer, const core::string& name)
{
    if (layer >= kLayerCount)
    {
        ErrorString("Layer index out of bounds");
        return;
    }
    if (!m_Maps->stringToLayer.emplace(MakeString(name), layer).second && !name.empty())
        LogAlreadyRegistered("Default GameObject BitMask: ", name);
    if (!m_LayerNames[layer].empty())
    {
        LogAlreadyRegistered("Default GameObject BitMask for name: ", name);
        return;
    }
    m_LayerNames[layer] = name;
}

unsigned TagManager::StringToTag(const core::string& name) const
{
    const auto found = m_Maps->stringToTag.find(name);
    return found != m_Maps->stringToTag.end() ? found->second : kNoTagOrLayer;
}

core::string TagManager::TagToString(unsigned tag) const
{
    const auto found = m_Maps->tagToString.find(tag);
    return found != m_Maps->tagToString.end() ? found->second : core::string();
}

TagManager::TagNames TagManager::GetTags() const
{
    TagNames tags;
    for (const auto& [number, name] : m_Maps->tagToString)
    {
        if (!name.empty())
            tags.emplace(number, core::string(name, kMemTempAlloc));
    }
    return tags;
}

unsigned TagManager::StringToLayer(const core::string& name) const
{
    const auto found = m_Maps->stringToLayer.find(name);
    return found != m_Maps->stringToLayer.end() ? found->second : kNoTagOrLayer;
}

core::string TagManager::LayerToString(unsigned layer) const
{
    if (layer >= kLayerCount)
    {
        ErrorString("Layer index out of bounds");
        return core::string();
    }
    return m_LayerNames[layer];
}

int TagManager::FindSortingLayer(uint32_t uniqueID) const
{
    for (size_t i = 0; i < m_SortingLayers.size(); ++i)
    {
        if (m_SortingLayers[i].uniqueID == uniqueID)
            return int(i);
    }
    return -1;
}

int TagManager::FindSortingLayer(const core::string& name) const
{
    for (size_t i = 0; i < m_SortingLayers.size(); ++i)
    {
        if (m_SortingLayers[i].name == name)
            return int(i);
    }
    return -1;
}

int TagManager::SortingLayerPositionFromValue(int value) const
{
    const int64_t position = int64_t(value) + m_DefaultSortingLayerIndex;
    return position >= 0 && position < int64_t(m_SortingLayers.size()) ? int(position) : -1;
}

dynamic_array<int> TagManager::GetSortingLayerIDs() const
{
    dynamic_array<int> ids(kMemTempAlloc);
    ids.reserve(m_SortingLayers.size());
    for (const SortingLayerEntry& entry : m_SortingLayers)
        ids.push_back(int(entry.uniqueID));
    return ids;
}

core::string TagManager::GetSortingLayerNameFromUniqueID(int id) const
{
    if (id == 0)
        return core::string(kDefaultSortingLayerName);
    const int position = FindSortingLayer(uint32_t(id));
    return position >= 0 ? m_SortingLayers[position].name : core::string(kUnknownSortingLayerName);
}

core::string TagManager::GetSortingLayerNameFromValue(int value) const
{
    const int position = SortingLayerPositionFromValue(value);
    return position >= 0 ? m_SortingLayers[position].name : core::string(kUnknownSortingLayerName);
}

int TagManager::GetSortingLayerUniqueIDFromValue(int value) const
{
    const int position = SortingLayerPositionFromValue(value);
    return position >= 0 ? int(m_SortingLayers[position].uniqueID) : 0;
}

int TagManager::GetSortingLayerUniqueIDFromName(const core::string& name) const
{
    if (name.empty())
        return 0;
    const int position = FindSortingLayer(name);
    return position >= 0 ? int(m_SortingLayers[position].uniqueID) : 0;
}

int TagManager::GetSortingLayerValueFromUniqueID(int id) const
{
    if (id == 0)
        return 0;
    const int position = FindSortingLayer(uint32_t(id));
    return position >= 0 ? position - m_DefaultSortingLayerIndex : 0;
}

int TagManager::GetSortingLayerValueFromName(const core::string& name) const
{
    if (name.empty())
        return 0;
    const int position = FindSortingLayer(name);
    return position >= 0 ? position - m_DefaultSortingLayerIndex : 0;
}

bool TagManager::IsSortingLayerUniqueIDValid(int id) const
{
    return id == 0 || FindSortingLayer(uint32_t(id)) >= 0;
}

void TagManager::AddDefaultLayerIfNeeded()
{
    if (FindSortingLayer(0u) >= 0)
        return;
    m_SortingLayers.insert(m_SortingLayers.begin(), DefaultSortingLayer());
    m_DefaultSortingLayerIndex = 0;
}

dynamic_array<core::string> TagManager::GetProjectTagsForWriting(bool skipEmpty) const
{
    dynamic_array<core::string> tags(kMemTempAlloc);
    const auto end = m_Maps->tagToString.upper_bound(kLastWrittenProjectTag);
    for (auto it = m_Maps->tagToString.lower_bound(kFirstProjectTag); it != end; ++it)
    {
        if (!skipEmpty || !it->second.empty())
            tags.push_back(core::string(it->second, kMemTempAlloc));
    }
    return tags;
}

void TagManager::RegisterProjectTags(const dynamic_array<core::string>& tags)
{
    for (size_t i = 0; i < tags.size(); ++i)
        RegisterTag(kFirstProjectTag + unsigned(i), tags[i]);
}

void TagManager::RegisterUserLayers(const dynamic_array<core::string>& layers)
{
    constexpr unsigned kFirstFreeLayer = 3;
    constexpr unsigned kFirstUserLayer = 6;
    if (layers.size() > kFirstFreeLayer)
        RegisterLayer(kFirstFreeLayer, layers[kFirstFreeLayer]);
    const size_t end = std::min<size_t>(layers.size(), kLayerCount);
    for (size_t layer = kFirstUserLayer; layer < end; ++layer)
        RegisterLayer(unsigned(layer), layers[layer]);
}

template <class TransferFunction>
void SortingLayerEntry::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(name, "name");
    transfer.Align();
    transfer.Transfer(uniqueID, "uniqueID");
    transfer.Align();
}

namespace
{
// Version 1 stored each layer name as a field of its own, "Builtin Layer 0" to "Builtin Layer 7" and
// "User Layer 8" to "User Layer 31". Only the type-tree-driven reader meets such data, and only it
// tells which fields were stored: each stored user layer is registered, the built-in names stay.
template <class TransferFunction>
void TransferVersion1Layers(TagManager& manager, TransferFunction& transfer)
{
    if constexpr (requires { transfer.DidReadLastProperty(); })
    {
        for (unsigned layer = 8; layer < TagManager::kLayerCount; ++layer)
        {
            char field[32];
            snprintf(field, sizeof(field), "User Layer %u", layer);
            core::string name(kMemTempAlloc);
            transfer.Transfer(name, field);
            if (transfer.DidReadLastProperty())
                manager.RegisterLayer(layer, name);
        }
    }
}
} // namespace

template <class TransferFunction>
void TagManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    if (transfer.IsReading())
        RegisterDefaultTagsAndLayerMasks();

    dynamic_array<core::string> tags(kMemTempAlloc);
    if (transfer.IsWriting())
        tags = GetProjectTagsForWriting(transfer.HasFlag(kTransferFileLocalIds));
    transfer.Transfer(tags, "tags");
    if (transfer.IsReading())
        RegisterProjectTags(tags);

    if (transfer.IsVersionSmallerOrEqual(1))
    {
        TransferVersion1Layers(*this, transfer);
    }
    else
    {
        // The current names are where a reader that finds no "layers" starts from.
        dynamic_array<core::string> layers(kMemTempAlloc);
        for (const core::string& name : m_LayerNames)
            layers.push_back(core::string(name, kMemTempAlloc));
        transfer.Transfer(layers, "layers");
        if (transfer.IsReading())
            RegisterUserLayers(layers);
    }

    transfer.Transfer(m_SortingLayers, "m_SortingLayers");
    transfer.Align();
    if (transfer.IsReading())
    {
        AddDefaultLayerIfNeeded();
        m_DefaultSortingLayerIndex = FindSortingLayer(0u);
    }
}

OXLEN_IMPLEMENT_OBJECT_SERIALIZE(TagManager)

TagManager* GetTagManager()
{
    return static_cast<TagManager*>(GetManagerPtrFromContext(ManagerContext::kTagManager));
}
