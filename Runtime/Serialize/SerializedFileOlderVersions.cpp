// What files up to format version 16 leave to the reader: objects carry their own class id, script
// type index and stripped flag, which the type records must agree with; up to version 10 a script
// component's script reference lies only in its data.
#include <climits>
#include <cstring>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/Serialize/PersistentTypeIDRemapping.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/SerializedFileFormatBytes.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TypeTreeIterator.h"

namespace
{
constexpr char kScriptFieldName[] = "m_Script";
constexpr size_t kScriptReferenceSize = 8;

// The index of the reference in the array, appended when it is not there yet.
size_t AddUniqueItemToArray(dynamic_array<LocalSerializedObjectIdentifier>& array,
                            const LocalSerializedObjectIdentifier& item)
{
    for (size_t i = 0; i < array.size(); ++i)
    {
        if (array[i] == item)
            return i;
    }
    array.push_back(item);
    return array.size() - 1;
}

// Which records already took their stripped flag and script type index from a first object.
class FirstObjectMarks
{
public:
    explicit FirstObjectMarks(size_t count) : m_Marks(kMemTempAlloc) { m_Marks.resize_initialized(count, 0); }

    // Marks the record; whether it was marked before.
    bool Mark(size_t index)
    {
        if (index >= m_Marks.size())
            m_Marks.resize_initialized(index + 1, 0);
        const bool marked = m_Marks[index] != 0;
        m_Marks[index] = 1;
        return marked;
    }

private:
    dynamic_array<uint8_t> m_Marks;
};
} // namespace

bool SerializedFile::ResolveOlderObjectTypes(SerializedFileMetadata& metadata, SerializedFileFormatVersion version,
                                             uint64_t dataOffset)
{
    if (version > kTypeIndexInObjects)
        return true;
    dynamic_array<SerializedType>& types = metadata.m_Types;
    FirstObjectMarks firstObjects(types.size());
    for (SerializedObjectRecord& object : metadata.m_Objects)
    {
        uint32_t typeIndex = object.typeIndex;
        // A record shared by objects of several classes (old files key records by id): each class
        // gets a record of its own, read through the tree that was stored.
        if (version < kTypeIndexInObjects)
        {
            SerializedType& type = types[typeIndex];
            const int32_t id = type.GetPersistentTypeID();
            if (id == -1)
            {
                type.m_CanCompareLayout = false;
                type.m_Type = FindTypeOrGetStubForPersistentTypeID(object.classID);
            }
            else if (id != object.classID)
            {
                typeIndex = uint32_t(FindOrCreateSerializedTypeForOxlenType(
                    types, FindTypeOrGetStubForPersistentTypeID(object.classID), type.m_IsStrippedType,
                    type.m_ScriptTypeIndex, int(typeIndex)));
                types[typeIndex].m_CanCompareLayout = false;
            }
        }
        if (version <= kBlobTypeTrees && types[typeIndex].GetPersistentTypeID() == kDuviZaderadirPersistentTypeID)
        {
            const SerializedType& type = types[typeIndex];
            LocalSerializedObjectIdentifier script;
            const bool extracted =
                type.m_OldType != nullptr &&
                ExtractScriptTypeReference(type.m_OldType->Root(), size_t(m_ReadOffset + dataOffset + object.byteStart),
                                           object.byteSize, *m_CacheReader, IsBigEndian(), script) &&
                script.localSerializedFileIndex >= 0 &&
                size_t(script.localSerializedFileIndex) <= metadata.m_Externals.size();
            const size_t scriptIndex = extracted ? AddUniqueItemToArray(metadata.m_ScriptTypes, script) : 0;
            // Script type indices are 16-bit.
            if (!extracted || scriptIndex > size_t(INT16_MAX))
            {
                ErrorString("Script extraction failure");
                return false;
            }
            object.scriptTypeIndex = int16_t(scriptIndex);
        }
        if (!firstObjects.Mark(typeIndex))
        {
            types[typeIndex].m_IsStrippedType = object.isStripped;
            types[typeIndex].m_ScriptTypeIndex = object.scriptTypeIndex;
        }
        else if (types[typeIndex].m_IsStrippedType != object.isStripped)
        {
            ErrorStringMsg("Invalid serialized file. File: \"%s\"", GetReaderPathName().c_str());
            return false;
        }
        else if (types[typeIndex].m_ScriptTypeIndex != object.scriptTypeIndex)
        {
            typeIndex = uint32_t(FindOrCreateSerializedTypeForOxlenType(
                types, types[typeIndex].m_Type, object.isStripped, object.scriptTypeIndex, int(typeIndex)));
            // A record found by its flags has them already.
            firstObjects.Mark(typeIndex);
        }
        object.typeIndex = typeIndex;
    }
    return true;
}

bool SerializedFile::ExtractScriptTypeReference(const TypeTreeIterator& root, size_t position, size_t byteSize,
                                                CacheReaderBase& reader, bool swap,
                                                LocalSerializedObjectIdentifier& reference)
{
    // The fields before the script have fixed sizes: their sum is where it lies.
    size_t offset = 0;
    TypeTreeIterator child = root.Children();
    for (; !child.IsNull(); child = child.Next())
    {
        const char* name = child.Name().c_str();
        if (name != nullptr && strcmp(name, kScriptFieldName) == 0)
            break;
        const TypeTreeNode& node = *child.GetNode();
        if (node.m_ByteSize < 0)
            return false;
        offset += size_t(node.m_ByteSize);
        if ((node.m_MetaFlag & kMetaAlignAfter) != 0)
            offset = (offset + 3) & ~size_t(3);
        if (offset > byteSize)
            return false;
    }
    if (child.IsNull() || byteSize < kScriptReferenceSize || offset > byteSize - kScriptReferenceSize)
        return false;
    int32_t words[2] = {};
    CachedReader cache;
    cache.InitRead(reader, position, byteSize);
    cache.SetPosition(position + offset);
    cache.Read(static_cast<void*>(words), sizeof(words));
    const bool read = !cache.IsOutOfBounds();
    cache.End();
    if (!read)
        return false;
    if (swap)
    {
        words[0] = SwapFormatBytes(words[0]);
        words[1] = SwapFormatBytes(words[1]);
    }
    reference.localSerializedFileIndex = words[0];
    reference.localIdentifierInFile = words[1];
    return true;
}
