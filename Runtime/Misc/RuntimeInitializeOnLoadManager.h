#pragma once
// RuntimeInitializeOnLoadManager: the project-wide manager (context slot 16) of the managed methods
// the player runs on load. It stores nothing yet. Main thread.
#include "Runtime/BaseClasses/GlobalGameManager.h"

class RuntimeInitializeOnLoadManager : public GlobalGameManager
{
    OXLEN_DECLARE_OBJECT(RuntimeInitializeOnLoadManager, GlobalGameManager)
    // No stored fields yet.
    OXLEN_DECLARE_OBJECT_SERIALIZE()
public:
    RuntimeInitializeOnLoadManager(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}

protected:
    ~RuntimeInitializeOnLoadManager() override = default;
};
