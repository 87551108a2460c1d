#pragma once
// The numbers of the data writer's text: integers in decimal or, after "0x", hexadecimal, with an
// optional sign; floating-point numbers as C writes them ("1.5", "-2e-3", "inf", "nan"). A word is
// a number only when all of it is, and an integer only within the bounds given.
#include <cstdint>
#include <string>

[[nodiscard]] bool ParseSignedWord(const std::string& word, int64_t minimum, int64_t maximum, int64_t& value);
[[nodiscard]] bool ParseUnsignedWord(const std::string& word, uint64_t maximum, uint64_t& value);
[[nodiscard]] bool ParseFloatingWord(const std::string& word, double& value);
