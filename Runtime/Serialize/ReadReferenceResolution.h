#pragma once
// What a reading visitor makes of a reference it took from the data, shared by the streamed and the
// type-tree-driven reader. With kTransferFileLocalIds the reference is a file-local identifier,
// mapped through the visitor's resolver when it has one and through the persistent manager
// otherwise; without it the file id is the instance id itself.
#include <cstdint>

class Object;
class TransferBase;
struct LocalSerializedObjectIdentifier;
namespace Oxlen
{
class Type;
}

int32_t ResolveReadReference(const TransferBase& transfer, const LocalSerializedObjectIdentifier& identifier);
// The object of a direct pointer, preallocated (only from the registry under kTransferOffMainThread),
// when it is a `type`; otherwise null. An object its file stores as another class is neither loaded
// nor preallocated (an error names it).
Object* ResolveReadImmediateReference(const TransferBase& transfer, const LocalSerializedObjectIdentifier& identifier,
                                      const Oxlen::Type* type);
