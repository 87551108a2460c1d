#pragma once
// The metadata block of a serialized file: the engine version that wrote it, the target platform,
// the type records (with their stored type trees), the object table, the script type references,
// the external files, the reference types and the user information, read from and written to
// memory in either byte order. Reading checks every count, index and offset against the bytes and
// the arrays read, so that the records it yields can be indexed without further checks. Reading
// resolves persistent type ids through the type registry, which must exist; otherwise the functions
// are reentrant. A file's records are built and patched by the one thread that opens the file.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Serialize/SerializedFileFormat.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/Hash128.h"

class Object;
class TypeTree;
namespace Oxlen
{
class Type;
}

// One type record. Owns its stored tree: a copy has a tree of its own that shares the node data,
// and moving hands the tree over.
struct SerializedType
{
    explicit SerializedType(const MemLabelId& label);
    SerializedType(const SerializedType& other);
    SerializedType(const SerializedType& other, const MemLabelId& label);
    SerializedType(SerializedType&& other) noexcept;
    SerializedType& operator=(const SerializedType& other);
    SerializedType& operator=(SerializedType&& other) noexcept;
    ~SerializedType();

    // -1 when there is no type.
    int32_t GetPersistentTypeID() const;
    // Compares the stored layout, and those of the reference types it depends on, with the running
    // layouts (the object's, from the type-tree cache) and publishes whether they differ in
    // m_LayoutDiffers. `refTypes` are the file's reference types.
    void CompareAgainstNewType(Object& object, const dynamic_array<SerializedType>& refTypes,
                               TransferInstructionFlags flags) const;

    // The registered type, a deserialization stub, or null.
    const Oxlen::Type* m_Type;
    Hash128 m_ScriptID;
    Hash128 m_OldTypeHash;
    bool m_IsStrippedType;
    // False forces the type-tree-driven read.
    bool m_CanCompareLayout;
    int16_t m_ScriptTypeIndex;
    // Made under kMemTypeTree.
    TypeTree* m_OldType;
    // -1 not compared yet, 0 the stored layout matches the running type, 1 it differs. Set once,
    // by the first read of an object of the record, on whichever thread reads it.
    mutable std::atomic<int32_t> m_LayoutDiffers;
    // Indices into the reference types.
    dynamic_array<int32_t> m_TypeDependencies;
    core::string m_KlassName;
    core::string m_NameSpace;
    core::string m_AsmName;
    uint64_t m_SignatureHash;
};

// One object record as the file stores it.
struct SerializedObjectRecord
{
    int64_t pathID;
    // From the data offset.
    uint64_t byteStart;
    uint32_t byteSize;
    // Into the type records; below version 16 the record whose persistent type id is the stored
    // type key (the last such record, or record 0 when none matches).
    uint32_t typeIndex;
    // Below version 16 only: the object's own persistent type id.
    int16_t classID;
    // Versions 11 to 16 only; -1 otherwise.
    int16_t scriptTypeIndex;
    // Versions 15 and 16 only.
    bool isStripped;
};

struct SerializedFileMetadata
{
    explicit SerializedFileMetadata(const MemLabelId& label);

    // Optionally followed by a newline and the asset-bundle format number.
    core::string m_EngineVersion;
    uint32_t m_TargetPlatform;
    bool m_HasTypeTrees;
    dynamic_array<SerializedType> m_Types;
    // In ascending path-id order.
    dynamic_array<SerializedObjectRecord> m_Objects;
    dynamic_array<LocalSerializedObjectIdentifier> m_ScriptTypes;
    dynamic_array<FileIdentifier> m_Externals;
    dynamic_array<SerializedType> m_RefTypes;
    core::string m_UserInformation;
};

enum SerializedFileMetadataResult
{
    kSerializedFileMetadataValid,
    kSerializedFileMetadataInvalid,
    // Everything else is valid, but two objects share a path id or the table is not in ascending
    // path-id order, so that lookups by path id could pick the wrong object.
    kSerializedFileMetadataUnorderedPathIDs,
};

// Parses the metadata of a file of `version`; `layout` bounds the objects. Adds to `metadata`,
// which should be empty. Logs the faults a user can act on (another target platform, missing type
// information, a broken reference type); every other fault fails silently, for the caller to
// report.
[[nodiscard]] SerializedFileMetadataResult
ReadSerializedFileMetadata(const uint8_t* bytes, size_t size, SerializedFileFormatVersion version, bool bigEndian,
                           const SerializedFileLayout& layout, SerializedFileMetadata& metadata);
// Appends the metadata in the layout of `version`, 9 to 22. Below 16 an object names its type by
// the persistent type id of its record and carries its class id, which must fit 16 bits.
void WriteSerializedFileMetadata(const SerializedFileMetadata& metadata, bool bigEndian, dynamic_array<uint8_t>& out,
                                 SerializedFileFormatVersion version = kCurrentSerializeVersion);
