#pragma once
// CityHash version 1.1, 64-bit, by Geoff Pike and Jyrki Alakuijala.
#include <cstddef>
#include <cstdint>

uint64_t CityHash64(const char* data, size_t length);
// The unseeded hash minus the constant k2, mixed with the seed by the 128-to-64 step.
uint64_t CityHash64WithSeed(const char* data, size_t length, uint64_t seed);
