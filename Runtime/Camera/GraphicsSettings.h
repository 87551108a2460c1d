#pragma once
// GraphicsSettings: the project-wide manager (context slot 6) of the project's rendering settings.
// It stores nothing yet. Main thread.
#include "Runtime/BaseClasses/GlobalGameManager.h"

class GraphicsSettings : public GlobalGameManager
{
    OXLEN_DECLARE_OBJECT(GraphicsSettings, GlobalGameManager)
    // No stored fields yet.
    OXLEN_DECLARE_OBJECT_SERIALIZE()
public:
    GraphicsSettings(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}

protected:
    ~GraphicsSettings() override = default;
};
