#include "Tools/DataWriter/DataWriterFile.h"

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectDestruction.h"
#include "Runtime/BaseClasses/Type.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Serialize/GenerateTypeTreeTransfer.h"
#include "Runtime/Serialize/SerializedFileFormat.h"
#include "Runtime/Serialize/SerializedFileFormatMetadata.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeIO.h"
#include "Runtime/Serialize/TypeTreeIterator.h"
#include "Runtime/Utilities/HashFunctions.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Tools/DataWriter/DataWriterEncoder.h"
#include "Tools/DataWriter/DataWriterManagedFields.h"
#include "Tools/DataWriter/DataWriterStoredFields.h"

namespace
{
constexpr size_t kObjectAlignment = 8;
constexpr size_t kDataOffsetAlignment = 16;
// The versions whose metadata the writer lays out: the header and the metadata come first.
constexpr uint32_t kOldestWrittenVersion = kHeaderAtStart;

size_t AlignUp(size_t value, size_t alignment)
{
    return (value + alignment - 1) / alignment * alignment;
}

bool Fail(DataWriterError& error, int line, const std::string& message)
{
    error = {line, message};
    return false;
}

// The class an object line names, when objects of it can exist.
const Oxlen::Type* FindObjectClass(const DataWriterObject& object, DataWriterError& error)
{
    const Oxlen::Type* type = Oxlen::Type::FindTypeByName(object.className.c_str());
    if (type == nullptr)
    {
        Fail(error, object.line, "no class is named \"" + object.className + "\"");
        return nullptr;
    }
    if (!type->IsDerivedFrom(TypeOf<Object>()))
    {
        Fail(error, object.line, "\"" + object.className + "\" is not an object class");
        return nullptr;
    }
    if (type->isAbstract)
    {
        Fail(error, object.line, "\"" + object.className + "\" is abstract: no object is of that class alone");
        return nullptr;
    }
    return type;
}

// The tree the running engine generates for the class, from a fresh object of it.
bool GenerateClassTypeTree(const Oxlen::Type* type, TypeTree& tree)
{
    Object* object = Object::Produce(TypeOf<Object>(), type, 0, kMemBaseObject, kCreateRegistered);
    if (object == nullptr)
        return false;
    GenerateTypeTreeTransfer transfer(tree, kTransferFileLocalIds, object, type->instanceSize);
    object->VirtualRedirectTransfer(transfer);
    DestroySingleObject(object);
    // A class without a serialized form leaves the root unnamed.
    return !tree.Root().Type().IsNull();
}

// The layout hash: of the tree's stored form, in one byte order whatever the file's.
Hash128 TreeHash(const TypeTree& tree)
{
    dynamic_array<uint8_t> blob(kMemTempAlloc);
    TypeTreeIO::WriteTypeTree(tree, blob, false);
    return ComputeHash128(blob.data(), blob.size());
}

// Script components: their stored form goes on with the managed instance's fields.
bool HostsManagedInstance(const Oxlen::Type* type)
{
    const Oxlen::Type* host = Oxlen::Type::FindTypeByName("DuviZaderadir");
    return host != nullptr && type->IsDerivedFrom(host);
}

class FileBuilder
{
public:
    FileBuilder(const DataWriterDocument& document, DataWriterError& error)
        : m_Document(document), m_Error(error), m_Metadata(kMemTempAlloc), m_Data(kMemTempAlloc)
    {
    }

    bool Build(dynamic_array<uint8_t>& file)
    {
        if (m_Document.formatVersion < kOldestWrittenVersion || m_Document.formatVersion > kCurrentSerializeVersion)
            return Fail(m_Error, m_Document.formatLine,
                        "format " + std::to_string(m_Document.formatVersion) + " is not written: the writer writes " +
                            std::to_string(kOldestWrittenVersion) + " to " +
                            std::to_string(unsigned(kCurrentSerializeVersion)));
        std::vector<const DataWriterObject*> objects;
        for (const DataWriterObject& object : m_Document.objects)
            objects.push_back(&object);
        // Stable: of two objects with one path id, the later in the text is the one refused.
        std::stable_sort(objects.begin(), objects.end(),
                         [](const DataWriterObject* a, const DataWriterObject* b) { return a->pathID < b->pathID; });
        for (size_t i = 0; i < objects.size(); ++i)
        {
            if (i > 0 && objects[i]->pathID == objects[i - 1]->pathID)
                return Fail(m_Error, objects[i]->line,
                            "path id " + std::to_string(objects[i]->pathID) + " is already used on line " +
                                std::to_string(objects[i - 1]->line));
            if (!AddObject(*objects[i]))
                return false;
        }
        for (const DataWriterExternal& external : m_Document.externals)
        {
            FileIdentifier identifier(kMemTempAlloc);
            identifier.pathName.assign(external.path.data(), external.path.size());
            identifier.type = external.type;
            identifier.guid = external.guid;
            m_Metadata.m_Externals.push_back(identifier);
        }
        return Assemble(file);
    }

private:
    bool AddObject(const DataWriterObject& object)
    {
        const Oxlen::Type* type = FindObjectClass(object, m_Error);
        if (type == nullptr)
            return false;
        uint32_t typeIndex = FindOrAddType(type);
        if (typeIndex == UINT32_MAX)
            return Fail(m_Error, object.line, "\"" + object.className + "\" has no serialized form");
        m_Data.resize_initialized(AlignUp(m_Data.size(), kObjectAlignment), 0);
        const size_t start = m_Data.size();
        // A script component's managed fields follow its engine fields; the type tree knows only these.
        DataWriterObject engineFields = object;
        std::erase_if(engineFields.fields, [](const DataWriterMember& member)
                      { return IsDataWriterManagedMember(member) || IsDataWriterStoredFieldsMember(member); });
        if (engineFields.fields.size() != object.fields.size() && !HostsManagedInstance(type))
            return Fail(m_Error, object.line,
                        "\"" + object.className +
                            "\" hosts no managed instance: it takes no \"managed\", \"references\" or \"fields\"");
        DataWriterObject managedFields = object;
        const uint32_t engineTypeIndex = typeIndex;
        if (!AddStoredFields(object, type, managedFields, typeIndex))
            return false;
        if (!EncodeDataWriterObject(engineFields, *m_Metadata.m_Types[engineTypeIndex].m_OldType, m_Document.bigEndian,
                                    m_Document.externals.size(), m_Data, m_Error) ||
            !EncodeDataWriterManagedFields(managedFields, m_Document.bigEndian, m_Document.externals.size(), start,
                                           m_Data, m_Error))
            return false;
        if (m_Data.size() - start > UINT32_MAX)
            return Fail(m_Error, object.line, "the object takes more than 4 GB");
        const int32_t classID = type->persistentTypeID;
        // Older object tables store 32-bit path ids and 16-bit class ids.
        if (Version() < kLargePathIDs && int64_t(int32_t(object.pathID)) != object.pathID)
            return Fail(m_Error, object.line,
                        "path id " + std::to_string(object.pathID) + " does not fit the 32 bits of format " +
                            std::to_string(Version()));
        if (Version() < kTypeIndexInObjects && int32_t(int16_t(classID)) != classID)
            return Fail(m_Error, object.line,
                        "\"" + object.className + "\" has the persistent type id " + std::to_string(classID) +
                            ", which does not fit the 16 bits of format " + std::to_string(Version()));
        m_Metadata.m_Objects.push_back(SerializedObjectRecord{
            object.pathID, uint64_t(start), uint32_t(m_Data.size() - start), typeIndex, int16_t(classID), -1, false});
        return true;
    }

    // Fields given by name: their values in the positional form, and a type record of the object's
    // own whose tree names them.
    bool AddStoredFields(const DataWriterObject& object, const Oxlen::Type* type, DataWriterObject& managedFields,
                         uint32_t& typeIndex)
    {
        const auto stored = std::find_if(object.fields.begin(), object.fields.end(), IsDataWriterStoredFieldsMember);
        if (stored == object.fields.end())
            return true;
        if (std::any_of(object.fields.begin(), object.fields.end(),
                        [](const DataWriterMember& member) { return member.name == "managed"; }))
            return Fail(m_Error, stored->line, "a script's fields are given by name or in order, not both");
        TypeTree* tree = OXLEN_NEW(TypeTree, kMemTypeTree)(kMemTypeTree);
        SerializedType record(kMemTempAlloc);
        record.m_Type = type;
        record.m_OldType = tree;
        if (!GenerateClassTypeTree(type, *tree))
            return Fail(m_Error, object.line, "\"" + object.className + "\" has no serialized form");
        DataWriterMember managed{"managed", stored->line, DataWriterValue{}};
        if (!PrepareDataWriterStoredFields(stored->value, *tree, managed.value, m_Error))
            return false;
        std::erase_if(managedFields.fields, IsDataWriterStoredFieldsMember);
        managedFields.fields.push_back(std::move(managed));
        record.m_OldTypeHash = TreeHash(*tree);
        m_Metadata.m_Types.push_back(std::move(record));
        typeIndex = uint32_t(m_Metadata.m_Types.size() - 1);
        return true;
    }

    SerializedFileFormatVersion Version() const { return SerializedFileFormatVersion(m_Document.formatVersion); }

    // The record of the class; UINT32_MAX when it has no serialized form.
    uint32_t FindOrAddType(const Oxlen::Type* type)
    {
        for (size_t i = 0; i < m_Metadata.m_Types.size(); ++i)
        {
            if (m_Metadata.m_Types[i].m_Type == type)
                return uint32_t(i);
        }
        TypeTree* tree = OXLEN_NEW(TypeTree, kMemTypeTree)(kMemTypeTree);
        SerializedType record(kMemTempAlloc);
        record.m_Type = type;
        // Owned by the record from here on, also when generation fails.
        record.m_OldType = tree;
        if (!GenerateClassTypeTree(type, *tree))
            return UINT32_MAX;
        record.m_OldTypeHash = TreeHash(*tree);
        m_Metadata.m_Types.push_back(std::move(record));
        return uint32_t(m_Metadata.m_Types.size() - 1);
    }

    bool Assemble(dynamic_array<uint8_t>& file)
    {
        // The 20-byte header keeps sizes in 32 bits, and all ones stands for another size; the
        // object records keep their starts in 32 bits too.
        const std::string tooLarge =
            "the file takes 4 GB or more, which format " + std::to_string(Version()) + " cannot store";
        if (Version() < kLargeFiles && m_Data.size() >= 0xFFFFFFFFu)
            return Fail(m_Error, m_Document.formatLine, tooLarge);
        // Readers of these versions refuse a file without type records.
        if (Version() < kTypeIndexInObjects && m_Metadata.m_Types.empty())
            return Fail(m_Error, m_Document.formatLine,
                        "a file without objects cannot be stored in format " + std::to_string(Version()) +
                            ", whose readers need a type record");
        dynamic_array<uint8_t> metadata(kMemTempAlloc);
        WriteSerializedFileMetadata(m_Metadata, m_Document.bigEndian, metadata, Version());
        SerializedFileHeader header;
        header.m_Version = Version();
        header.m_MetadataSize = metadata.size();
        const size_t headerSize =
            Version() >= kLargeFiles ? sizeof(SerializedFileHeaderStoredLarge) : sizeof(SerializedFileHeaderStored);
        header.m_DataOffset = AlignUp(headerSize + metadata.size(), kDataOffsetAlignment);
        // Every file is at least as long as the large header, whatever its version.
        header.m_FileSize = std::max<uint64_t>(header.m_DataOffset + m_Data.size(), kSerializedFileMinimumSize);
        header.m_Endianess = m_Document.bigEndian ? kSerializedFileBigEndian : kSerializedFileLittleEndian;
        if (Version() < kLargeFiles && header.m_FileSize >= 0xFFFFFFFFu)
            return Fail(m_Error, m_Document.formatLine, tooLarge);
        file.clear();
        WriteSerializedFileHeader(header, file);
        file.insert_range(file.end(), metadata.begin(), metadata.end());
        file.resize_initialized(size_t(header.m_DataOffset), 0);
        file.insert_range(file.end(), m_Data.begin(), m_Data.end());
        file.resize_initialized(size_t(header.m_FileSize), 0);
        return true;
    }

    const DataWriterDocument& m_Document;
    DataWriterError& m_Error;
    SerializedFileMetadata m_Metadata;
    dynamic_array<uint8_t> m_Data;
};
} // namespace

void StartDataWriterEngine()
{
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    RegisterAllClasses();
    TypeManager::Get().InitializeAllTypes();
}

void StopDataWriterEngine()
{
    RegisterRuntimeInitializeAndCleanup::ExecuteCleanup();
}

bool BuildDataWriterFile(const DataWriterDocument& document, dynamic_array<uint8_t>& file, DataWriterError& error)
{
    return FileBuilder(document, error).Build(file);
}
