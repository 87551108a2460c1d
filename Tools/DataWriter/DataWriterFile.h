#pragma once
// Builds a serialized file from a parsed document: format 9 to 22 (the current one unless the
// document names another) with type trees, in the byte order the document asks for. Each object's
// class is looked up in the type registry and its type tree generated from a fresh object, so that
// the fields of the text are checked against what the class's Transfer names. Type records follow
// the first use of their class in path-id order; objects are stored in ascending path-id order,
// each starting at a multiple of 8 from the data offset, which is a multiple of 16. What an older
// version cannot store (a wide path id, a wide class id, 4 GB) is refused. Between
// StartDataWriterEngine and StopDataWriterEngine, on the thread that started the engine.
#include <cstddef>
#include <cstdint>

#include "Tools/DataWriter/DataWriterText.h"

template <typename T, size_t Align>
class dynamic_array;

// What building a file needs of the engine: the start-up records run, every class registered and
// numbered; and the clean-up afterwards.
void StartDataWriterEngine();
void StopDataWriterEngine();

[[nodiscard]] bool BuildDataWriterFile(const DataWriterDocument& document, dynamic_array<uint8_t, 0>& file,
                                       DataWriterError& error);
