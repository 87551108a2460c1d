#pragma once
// Shared by the container tests.

// Longer than the string's embedded storage: a string of it needs a heap block of its own.
constexpr char kHeapText[] = "a value long enough to need a heap block of its own";
