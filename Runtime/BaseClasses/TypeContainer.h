#pragma once
// TypeContainer<T>::rtti: the one runtime type record of T, for any T. It starts as the
// unregistered record (constant-initialised, so usable before any code runs) and becomes T's
// registered record when T registers. Its address identifies the type, registered or not.
#include "Runtime/BaseClasses/Type.h"

template <typename T>
struct TypeContainer
{
    static Oxlen::Type rtti;
};

template <typename T>
constinit Oxlen::Type TypeContainer<T>::rtti{kUnregisteredRTTI};

template <typename T>
constexpr const Oxlen::Type* TypeOf()
{
    return &TypeContainer<T>::rtti;
}
