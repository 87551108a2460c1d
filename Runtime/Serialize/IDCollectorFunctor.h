#pragma once
// Collection of the objects an object's own hierarchy reaches: IDCollectorFunctor follows only
// references marked kMetaStrongReference (a game object's components, a component's game object),
// loading objects that are not live through the persistent manager, and visits each object once, so
// cycles end. Objects found during a walk are walked after it rather than inside it, so a deep
// hierarchy does not deepen the stack. References are never changed. Main thread, or wherever the
// objects may be read.
#include <cstdint>

#include "Runtime/Core/Containers/HashSet.h"
#include "Runtime/Serialize/GenerateIDFunctor.h"
#include "Runtime/Utilities/DynamicArray.h"

class Object;

class IDCollectorFunctor : public GenerateIDFunctor
{
public:
    explicit IDCollectorFunctor(core::hash_set<int32_t>& collected);

    int32_t GenerateInstanceID(int32_t oldInstanceID, TransferMetaFlags metaFlags) override;

private:
    core::hash_set<int32_t>& m_Collected;
    // Collected objects whose references are still to be visited.
    dynamic_array<Object*> m_Pending;
    bool m_Walking = false;
};

// The object itself and everything it reaches through strong references, transitively.
void CollectPPtrs(const Object& object, core::hash_set<int32_t>& ids);
