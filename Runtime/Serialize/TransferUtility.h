#pragma once
// Services built on the transfer visitors: an object's stream in a byte array and back, the copy of
// one object's serialized state into another object of its class, the stream compatibility of two
// managed hosts' type trees, and the lookup of a type-tree field by a dotted path. Failures are
// logged as errors; a destination keeps what was read into it. Main thread, like object transfers.
#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Serialize/BuildTargetSelection.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TypeTreeIterator.h"
#include "Runtime/Utilities/DynamicArray.h"

class Object;

// The serialized-file format version the running code writes.
int GetCurrentSerializeVersion();

// The buffer ends up holding exactly the object's stream. Memory the buffer only refers to is left
// untouched: the buffer forgets it and writes into a block of its own.
void WriteObjectToVector(const Object& object, dynamic_array<uint8_t>& buffer, TransferInstructionFlags flags,
                         BuildTargetSelection target);
// Reads the object's stream from the buffer; a stream shorter than the buffer is accepted, one that
// needs more bytes than the buffer has is reported (nothing outside the buffer is read).
void ReadObjectFromVector(Object& object, const dynamic_array<uint8_t>& buffer, TransferInstructionFlags flags);
// The source's fields, without the hierarchy links, copied into the destination of the same class,
// which then checks its consistency and is awoken.
void CopySerialized(const Object& source, Object& destination);

namespace TransferUtility
{
// Both or neither need a per-object type tree, and their trees (managed references naming their
// declared classes) stream alike.
bool AreManagedHostsStreamedBinaryCompatibleWithRefCheck(const Object& a, Object& b, TransferInstructionFlags flags);
// As TypeTreeQueries::IsStreamedBinaryCompatible, but two differing type names also match when both
// name managed classes and a's class is b's or derives from it.
bool IsStreamedBinaryCompatibleWithRefTypeCheck(const TypeTreeIterator& a, const TypeTreeIterator& b);
} // namespace TransferUtility

// The field at a path of field names joined by "." below the node (array elements are not entered);
// the null iterator when some name has no exact match.
TypeTreeIterator FindAttributeInTypeTreeNoArrays(const TypeTreeIterator& node, const char* path);

namespace ScriptingClassConverter
{
// The class a fully qualified type name ("Assembly Namespace.Class") names, or null. It lives here
// rather than beside ToFullFQN because it parses the name with the type-tree queries, which sit
// above the scripting layer.
ScriptingClassPtr FromFQN(const core::string& name);
} // namespace ScriptingClassConverter
