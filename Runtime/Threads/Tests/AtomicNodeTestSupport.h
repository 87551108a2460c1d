#pragma once
// Word payloads of lock-free nodes, for the stack and queue tests.
#include <cstdint>

#include "Runtime/Threads/AtomicNode.h"

inline void* Word(uintptr_t value)
{
    return reinterpret_cast<void*>(value);
}

inline uintptr_t Value(const AtomicNode* node, int word = 0)
{
    return reinterpret_cast<uintptr_t>(node->data[word]);
}
