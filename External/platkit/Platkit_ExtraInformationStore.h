#pragma once
// The process-wide store of the latest formatted extra information of an error state.
#include <cstddef>
#include <cstdint>

namespace OxlenClassic
{
constexpr size_t Platkit_ExtraInformationStore_TextSize = 2048;

// Copies the text of `generation` into `text` (Platkit_ExtraInformationStore_TextSize bytes);
// false when a later text has replaced it.
bool Platkit_ExtraInformationStore_CopyText(uint64_t generation, char* text);
} // namespace OxlenClassic
