#pragma once
// TagManager: the project-wide manager (context slot 2) that names what game objects and renderers
// refer to by number: tags (built-in ones 0-7, the project's from 20000), the 32 layers and the
// sorting layers. A sorting layer is known by a stable unique id (0 is the built-in "Default") and
// ordered by its value: its position relative to "Default", negative for layers drawn before it.
// Main thread.
#include <cstdint>
#include <map>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/GlobalGameManager.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/DynamicArray.h"

struct ConstVariantRef;

struct SortingLayerEntry
{
    core::string name;
    uint32_t uniqueID;

    static const char* GetTypeString() { return "SortingLayerEntry"; }

    // "name", then "uniqueID", each aligned.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

class TagManager final : public GlobalGameManager
{
    OXLEN_DECLARE_OBJECT(TagManager, GlobalGameManager)
public:
    template <typename Key, typename Value, MemLabelIdentifier Label>
    using Map = std::map<Key, Value, std::less<Key>, stl_allocator<std::pair<const Key, Value>, Label>>;
    typedef Map<unsigned, core::string, kMemTempAllocId> TagNames;

    static constexpr unsigned kNoTagOrLayer = 0xFFFFFFFFu;
    static constexpr unsigned kFirstProjectTag = 20000;
    static constexpr unsigned kLastWrittenProjectTag = 30000;
    static constexpr unsigned kLayerCount = 32;

    TagManager(MemLabelId label, ObjectCreationMode mode);

    static const ConstVariantRef* RegisterAttributes(size_t& count);

    // Back to the built-in tags, layers and sorting layer.
    void Reset() override { RegisterDefaultTagsAndLayerMasks(); }
    void RegisterDefaultTagsAndLayerMasks();
    // A name or number registered already keeps its first mapping (logged).
    void RegisterTag(unsigned tag, const core::string& name);
    void RegisterLayer(unsigned layer, const core::string& name);

    unsigned StringToTag(const core::string& name) const;
    // Empty for an unregistered number.
    core::string TagToString(unsigned tag) const;
    // Every tag with a non-empty name.
    TagNames GetTags() const;
    unsigned StringToLayer(const core::string& name) const;
    // Empty, with an error, for an index of 32 or more.
    core::string LayerToString(unsigned layer) const;

    // Unique ids in draw order (temporary label).
    dynamic_array<int> GetSortingLayerIDs() const;
    // "<unknown layer>" for what no entry has.
    core::string GetSortingLayerNameFromUniqueID(int id) const;
    core::string GetSortingLayerNameFromValue(int value) const;
    // 0 for what no entry has.
    int GetSortingLayerUniqueIDFromValue(int value) const;
    int GetSortingLayerUniqueIDFromName(const core::string& name) const;
    int GetSortingLayerValueFromUniqueID(int id) const;
    int GetSortingLayerValueFromName(const core::string& name) const;
    bool IsSortingLayerUniqueIDValid(int id) const;
    // Puts "Default" in front when no entry has unique id 0.
    void AddDefaultLayerIfNeeded();

    // "tags", "layers" and "m_SortingLayers" (version 2). Reading starts from the built-in state and
    // registers what the data adds.
    OXLEN_DECLARE_OBJECT_SERIALIZE()

protected:
    ~TagManager() override;

private:
    friend struct TagManagerTestAccess;

    // Allocated together under the manager's "LayerTagManager" allocation root.
    struct Maps
    {
        Map<core::string, unsigned, kMemBaseObjectId> stringToTag;
        Map<unsigned, core::string, kMemBaseObjectId> tagToString;
        Map<core::string, unsigned, kMemBaseObjectId> stringToLayer;
    };

    void ThreadedCleanup();
    // The position of the first entry with the id or the name; -1 when none has it.
    int FindSortingLayer(uint32_t uniqueID) const;
    int FindSortingLayer(const core::string& name) const;
    // -1 outside the entries.
    int SortingLayerPositionFromValue(int value) const;
    // A key or name of the maps, under their root.
    core::string MakeString(const core::string& text) const;
    SortingLayerEntry DefaultSortingLayer() const;
    void LogAlreadyRegistered(const char* what, const core::string& name) const;
    // The names written under "tags": those of tags kFirstProjectTag to kLastWrittenProjectTag.
    dynamic_array<core::string> GetProjectTagsForWriting(bool skipEmpty) const;
    void RegisterProjectTags(const dynamic_array<core::string>& tags);
    // Only the names the built-in state leaves free: layer 3 and layers 6 to 31.
    void RegisterUserLayers(const dynamic_array<core::string>& layers);

    Maps* m_Maps;
    MemLabelId m_LayerRoot;
    core::string m_LayerNames[kLayerCount];
    dynamic_array<SortingLayerEntry> m_SortingLayers;
    int32_t m_DefaultSortingLayerIndex;
};

// The manager in its context slot; null until loaded.
TagManager* GetTagManager();
