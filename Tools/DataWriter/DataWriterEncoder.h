#pragma once
// Encodes an object of the data writer's text as the streamed writer lays out its class: the
// fields in the order of the class's type tree, scalars in the file's byte order, counts before
// arrays and strings, references as a file index and a path id, padding where the tree aligns.
// Every field of the tree must be given, and nothing else, each with a value of its type.
#include <cstddef>

#include "Tools/DataWriter/DataWriterText.h"

template <typename T, size_t Align>
class dynamic_array;
class TypeTree;

// Appends the object's bytes. References may name this file (0) or one of `externalCount` others.
[[nodiscard]] bool EncodeDataWriterObject(const DataWriterObject& object, const TypeTree& tree, bool bigEndian,
                                          size_t externalCount, dynamic_array<uint8_t, 0>& out, DataWriterError& error);
