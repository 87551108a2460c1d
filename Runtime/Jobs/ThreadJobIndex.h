#pragma once
// The active job index of managed jobs: while a script job runs, its thread's word holds an index
// of a pool of 128 (bits 0-27), bit 28 (an index is active) and the caller's kind bits (29 managed
// job, 30 compiled job code). Each thread holds at most one index at a time.
#include <cstdint>

namespace ThreadJobIndex
{
constexpr uint32_t kActiveBit = 0x10000000;
constexpr uint32_t kManagedJobBit = 0x20000000;
constexpr uint32_t kCompiledJobBit = 0x40000000;

// Takes an index from the pool and installs it with `bits` as the thread's word.
void AllocActiveJobIndex(uint32_t bits);
// Returns the thread's index to the pool; the word becomes 0.
void FreeActiveJobIndex();
// The thread's word; 0 outside managed jobs.
uint32_t GetActiveJobIndex();
// Replaces the thread's word without taking or returning an index (nested script jobs reuse theirs).
void SetActiveJobIndex(uint32_t word);
} // namespace ThreadJobIndex
