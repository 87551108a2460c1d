#pragma once
// A module's component requirements: every component of `component`'s type (and of its derived
// types) needs a component of `required`'s type on the same game object. Pairs are read in order; a
// repeated pair adds nothing, and a pair whose types are not part of the build is skipped by the
// reader. A module without requirements has {null, 0}.
#include <cstdint>

namespace Oxlen
{
class Type;
}

struct RequiredComponentPair
{
    const Oxlen::Type* component;
    const Oxlen::Type* required;
};

struct ModuleSpec
{
    const RequiredComponentPair* pairs = nullptr;
    uint64_t count = 0;
};
