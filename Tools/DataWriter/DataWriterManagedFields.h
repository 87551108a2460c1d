#pragma once
// Encodes the managed fields a script component stores after its engine fields, from the object's
// "managed" and "references" members. The writer has no type tree of a script class, so every value
// names its own kind ({int: 3}, {string: "a"}, {list: [...]}, {class: [...]}, {object: {file: 0,
// id: 2}}, {reference: 7}, ...) and the fields follow in the class's order. "references" lists the
// records of the version-2 references block: {id:, class:, namespace:, assembly:, fields: [...]}.
// After its kind a value may describe its field for the type tree (DataWriterManagedTypeTree.h):
// {int: 3, name: "count"}, {class: [...], name: "tilt", type: "Tilt"}, {list: [], of: {int: 0}}.
#include <cstddef>
#include <cstdint>

#include "Tools/DataWriter/DataWriterText.h"

template <typename T, size_t Align>
class dynamic_array;

// Whether the member is one of the two the managed encoder takes rather than the type tree.
bool IsDataWriterManagedMember(const DataWriterMember& member);

// Appends the fields and, when given, the references block; `objectStart` is where the object
// began in `out`, which padding is measured from.
[[nodiscard]] bool EncodeDataWriterManagedFields(const DataWriterObject& object, bool bigEndian, size_t externalCount,
                                                 size_t objectStart, dynamic_array<uint8_t, 0>& out,
                                                 DataWriterError& error);
