#pragma once
// The permanent-interest systems of each class, as both transform dispatchers keep them: a system
// registered with a permanent interest on a class applies to that class and to every class derived
// from it that is not abstract. Keyed by runtime type index. Main thread only.
#include <cstdint>

#include "Runtime/Core/Containers/HashMap.h"

namespace Oxlen
{
class Type;
}
class Transform;

class TransformPermanentInterests
{
public:
    TransformPermanentInterests();

    // ORs the systems into the entries of `type` and of its non-abstract derived classes.
    void Add(const Oxlen::Type* type, uint64_t systems);
    // Clears the systems in every entry.
    void Remove(uint64_t systems);
    // False when the class has no entry.
    bool Find(const Oxlen::Type* type, uint64_t& systems) const;
    // The permanent interests a transform should have: those of its own class and of every other
    // component class on its game object (other transform classes do not count).
    uint64_t CollectForTransform(const Transform& transform) const;

private:
    uint64_t FindByTypeIndex(uint32_t typeIndex) const;

    core::hash_map<uint32_t, uint64_t> m_SystemsByType;
};
