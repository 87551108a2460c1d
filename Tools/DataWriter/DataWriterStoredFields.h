#pragma once
// A script component's fields given by name, as data stored by an older layout of its script:
// "fields: {count: {byte: 3}, label: {string: "a"}, tilt: {class: {x: {int: 1}}}}". The values
// are written as the positional "managed" form writes them (DataWriterManagedFields.h), and the
// object gets a type record of its own: its class's tree with one node per field after the
// engine's, in the order given, so that the reader finds each field by name. Lists and arrays take
// the node of their first element (an int when empty).
#include "Tools/DataWriter/DataWriterText.h"

class TypeTree;

bool IsDataWriterStoredFieldsMember(const DataWriterMember& member);

// Appends the fields' nodes under the tree's root and gives their values in the positional form.
[[nodiscard]] bool PrepareDataWriterStoredFields(const DataWriterValue& fields, TypeTree& tree,
                                                 DataWriterValue& managed, DataWriterError& error);
