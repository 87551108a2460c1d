#pragma once
// The references of a document that name an object of the file itself ({file: 0, id: <path id>},
// in engine and script fields alike) must name one of its objects: a reference that leads nowhere
// would load as a silent null. Path id 0 is the null reference.
#include <cstdint>

#include "Tools/DataWriter/DataWriterText.h"

// Whether the value is a reference ({file: <index>, id: <path id>}), and what it names.
[[nodiscard]] bool ParseDataWriterReference(const DataWriterValue& value, int64_t& fileIndex, int64_t& pathID);

// False, with the first dangling reference's line, when one names no object of the document.
[[nodiscard]] bool CheckDataWriterLocalReferences(const DataWriterDocument& document, DataWriterError& error);
