#include <algorithm>
#include <map>
#include <set>

#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/HashFunctions.h"
#include "Tools/DataWriter/DataWriterBundle.h"
#include "Tools/DataWriter/DataWriterFile.h"
#include "Tools/DataWriter/DataWriterReferences.h"

namespace
{
// Lookups by short name, by name with extension, case-insensitive: what a bundle built with the
// default options allows. The container keys are lower-cased to match.
constexpr int kBundlePathFlags = 7;
// Any value but 0: the bundle was built for this runtime.
constexpr int kBundleRuntimeCompatibility = 1;

DataWriterValue Word(const std::string& text)
{
    DataWriterValue value;
    value.text = text;
    return value;
}

DataWriterValue Boolean(bool flag)
{
    DataWriterValue value;
    value.kind = DataWriterValue::kBoolean;
    value.boolean = flag;
    return value;
}

DataWriterValue Text(const std::string& text)
{
    DataWriterValue value;
    value.kind = DataWriterValue::kString;
    value.text = text;
    return value;
}

DataWriterValue Array(std::vector<DataWriterValue> elements)
{
    DataWriterValue value;
    value.kind = DataWriterValue::kArray;
    value.elements = std::move(elements);
    return value;
}

DataWriterValue Struct(std::vector<std::pair<std::string, DataWriterValue>> members)
{
    DataWriterValue value;
    value.kind = DataWriterValue::kStruct;
    for (auto& [name, member] : members)
        value.members.push_back({name, 0, std::move(member)});
    return value;
}

DataWriterValue Reference(int64_t fileIndex, int64_t pathID)
{
    return Struct({{"file", Word(std::to_string(fileIndex))}, {"id", Word(std::to_string(pathID))}});
}

DataWriterValue AssetInfo(size_t preloadIndex, size_t preloadSize, DataWriterValue asset)
{
    return Struct({{"preloadIndex", Word(std::to_string(preloadIndex))},
                   {"preloadSize", Word(std::to_string(preloadSize))},
                   {"asset", std::move(asset)}});
}

// Faults found when the object is encoded name the bundle's line.
void SetLines(DataWriterValue& value, int line)
{
    value.line = line;
    for (DataWriterValue& element : value.elements)
        SetLines(element, line);
    for (DataWriterMember& member : value.members)
    {
        member.line = line;
        SetLines(member.value, line);
    }
}

std::string LowerCase(std::string text)
{
    for (char& c : text)
    {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return text;
}

typedef std::pair<int64_t, int64_t> ReferenceKey;

void CollectReferences(const DataWriterValue& value, std::set<ReferenceKey>& references)
{
    ReferenceKey key;
    if (ParseDataWriterReference(value, key.first, key.second))
    {
        if (key.second != 0)
            references.insert(key);
        return;
    }
    for (const DataWriterValue& element : value.elements)
        CollectReferences(element, references);
    for (const DataWriterMember& member : value.members)
        CollectReferences(member.value, references);
}

// Every object the asset needs loaded with it: itself and what its references reach in this file,
// and the objects of other files it names directly. In file order, then path-id order.
std::set<ReferenceKey> PreloadClosure(const DataWriterDocument& document, int64_t root)
{
    std::map<int64_t, const DataWriterObject*> objects;
    for (const DataWriterObject& object : document.objects)
        objects[object.pathID] = &object;
    std::set<ReferenceKey> closure{{0, root}};
    std::vector<int64_t> pending{root};
    while (!pending.empty())
    {
        const auto found = objects.find(pending.back());
        pending.pop_back();
        if (found == objects.end())
            continue;
        std::set<ReferenceKey> references;
        for (const DataWriterMember& field : found->second->fields)
            CollectReferences(field.value, references);
        for (const ReferenceKey& reference : references)
        {
            // A reference that leads nowhere is reported where it stands, not in the table.
            if (reference.first == 0 && objects.count(reference.second) == 0)
                continue;
            if (closure.insert(reference).second && reference.first == 0)
                pending.push_back(reference.second);
        }
    }
    return closure;
}

std::string SceneName(const std::string& scenePath)
{
    std::string name = scenePath.substr(scenePath.rfind('/') + 1);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

bool BuildFile(const DataWriterDocument& document, const std::string& name, std::vector<DataWriterBundleFile>& files,
               DataWriterError& error)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    if (!BuildDataWriterFile(document, bytes, error) || !CheckDataWriterLocalReferences(document, error))
        return false;
    files.push_back({name, std::vector<uint8_t>(bytes.begin(), bytes.end())});
    return true;
}
} // namespace

bool MakeDataWriterBundleObject(const DataWriterBundle& bundle, DataWriterObject& object, DataWriterError& error)
{
    std::vector<DataWriterValue> preloadTable;
    std::vector<DataWriterValue> container;
    if (!bundle.scenePath.empty())
        container.push_back(Struct({{"first", Text(LowerCase(bundle.scenePath))},
                                    {"second", AssetInfo(0, 0, Reference(0, 0))}}));
    // The container is stored in key order, as the object keeps it.
    std::vector<const DataWriterBundleAsset*> assets;
    for (const DataWriterBundleAsset& asset : bundle.assets)
        assets.push_back(&asset);
    std::stable_sort(assets.begin(), assets.end(), [](const DataWriterBundleAsset* a, const DataWriterBundleAsset* b)
                     { return LowerCase(a->path) < LowerCase(b->path); });
    for (const DataWriterBundleAsset* asset : assets)
    {
        const size_t preloadIndex = preloadTable.size();
        for (const ReferenceKey& reference : PreloadClosure(bundle.document, asset->pathID))
            preloadTable.push_back(Reference(reference.first, reference.second));
        if (preloadTable.size() > size_t(INT32_MAX))
        {
            error = {asset->line, "the preload table takes more than 2^31 entries"};
            return false;
        }
        container.push_back(Struct({{"first", Text(LowerCase(asset->path))},
                                    {"second", AssetInfo(preloadIndex, preloadTable.size() - preloadIndex,
                                                         Reference(0, asset->pathID))}}));
    }
    std::vector<DataWriterValue> dependencies;
    for (const std::string& dependency : bundle.dependencies)
        dependencies.push_back(Text(dependency));
    object = DataWriterObject();
    object.pathID = kDataWriterBundleObjectPathID;
    object.className = "AssetBundle";
    object.line = bundle.nameLine;
    for (auto& [name, value] : std::vector<std::pair<std::string, DataWriterValue>>{
             {"m_Name", Text(bundle.name)},
             {"m_PreloadTable", Array(std::move(preloadTable))},
             {"m_Container", Array(std::move(container))},
             {"m_MainAsset", AssetInfo(0, 0, Reference(0, 0))},
             {"m_RuntimeCompatibility", Word(std::to_string(kBundleRuntimeCompatibility))},
             {"m_AssetBundleName", Text(bundle.name)},
             {"m_Dependencies", Array(std::move(dependencies))},
             {"m_IsStreamedSceneAssetBundle", Boolean(!bundle.scenePath.empty())},
             {"m_ExplicitDataLayout", Word("0")},
             {"m_PathFlags", Word(std::to_string(kBundlePathFlags))},
             {"m_SceneHashes", Array({})}})
    {
        SetLines(value, bundle.nameLine);
        object.fields.push_back({name, bundle.nameLine, std::move(value)});
    }
    return true;
}

bool BuildDataWriterBundleFiles(const DataWriterBundle& bundle, std::vector<DataWriterBundleFile>& files,
                                DataWriterError& error)
{
    files.clear();
    DataWriterObject bundleObject;
    if (!MakeDataWriterBundleObject(bundle, bundleObject, error))
        return false;
    if (bundle.scenePath.empty())
    {
        DataWriterDocument document = bundle.document;
        document.objects.insert(document.objects.begin(), std::move(bundleObject));
        char hash[33];
        Hash128ToString(ComputeHash128(bundle.name.data(), bundle.name.size()), hash);
        return BuildFile(document, std::string("CAB-") + hash, files, error);
    }
    // A scene bundle: the bundle object in the scene's shared-assets file, listed first, which also
    // names the folder the archive is mounted under.
    const std::string sceneFile = "BuildPlayer-" + SceneName(bundle.scenePath);
    DataWriterDocument shared;
    shared.formatVersion = bundle.document.formatVersion;
    shared.bigEndian = bundle.document.bigEndian;
    shared.objects.push_back(std::move(bundleObject));
    return BuildFile(shared, sceneFile + ".sharedAssets", files, error) &&
           BuildFile(bundle.document, sceneFile, files, error);
}
