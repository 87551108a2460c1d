#pragma once
// The type tree of a script component's managed fields, from the object's "managed" values and the
// descriptions they carry: each field's "name", the "type" of a nested class or of a referenced
// object, and "of", the element of an empty list. The nodes follow the stored layout: names, type
// names, byte sizes, meta flags and padding marks, then the references block's template when some
// field is a managed reference or the object has "references".
#include "Tools/DataWriter/DataWriterText.h"

class GenerateTypeTreeTransfer;

// Appends the nodes under the transfer's open node; false with the error of the first value that
// does not describe its field.
[[nodiscard]] bool AppendDataWriterManagedTypeTree(const DataWriterObject& object, GenerateTypeTreeTransfer& tree,
                                                   DataWriterError& error);
