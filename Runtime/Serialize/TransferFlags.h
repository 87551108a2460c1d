#pragma once
// The two bit sets that steer a transfer: TransferInstructionFlags, the options of a whole transfer,
// and TransferMetaFlags, the marks of one field. Only the values the visitors act on are named; the
// others belong to the types that test them and pass through the visitors unchanged (they take
// part in type-tree cache keys).
#include <cstdint>

enum TransferInstructionFlags : uint64_t
{
    kNoTransferInstructionFlags = 0,
    // References are file-local identifiers, mapped to instance ids on read.
    kTransferFileLocalIds = 0x1,
    // The JSON visitors skip fields marked kMetaOmittable.
    kTransferSkipOmittable = 0x2,
    // Type-tree generation numbers no field marked kMetaDebugField.
    kTransferNoDebugIndices = 0x20,
    // The data is in the other byte order; only the type-tree-driven reader swaps.
    kTransferSwapBytes = 0x200,
    // The links between game objects, components and transforms are left out.
    kTransferSkipHierarchy = 0x4000,
    // Objects are being created off the main thread.
    kTransferOffMainThread = 0x800000,
};

constexpr TransferInstructionFlags operator|(TransferInstructionFlags a, TransferInstructionFlags b)
{
    return TransferInstructionFlags(uint64_t(a) | uint64_t(b));
}

enum TransferMetaFlags : uint32_t
{
    kMetaNone = 0,
    // The "Array" of strings and vectors, the two fields of a reference, bulk buffers.
    kMetaInternal = 0x1,
    // A reference into the owner's own hierarchy; dependency collection follows only these.
    kMetaStrongReference = 0x40,
    // An integer field that holds a boolean.
    kMetaByteIsBoolean = 0x100,
    kMetaDebugField = 0x1000,
    // The stream is aligned to 4 after this field.
    kMetaAlignAfter = 0x4000,
    // Some descendant carries kMetaAlignAfter.
    kMetaChildAligned = 0x8000,
    kMetaOmittable = 0x80000,
    kMetaCompactValue = 0x200000,
    // JSON writes the 64-bit integer as 16 hexadecimal digits.
    kMetaInt64AsHexText = 0x1000000,
};

constexpr TransferMetaFlags operator|(TransferMetaFlags a, TransferMetaFlags b)
{
    return TransferMetaFlags(uint32_t(a) | uint32_t(b));
}
