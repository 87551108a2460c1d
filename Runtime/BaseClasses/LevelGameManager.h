#pragma once
// LevelGameManager: the base of the per-scene managers, stored in each scene and held in the last
// four context slots while their scene is loaded.
#include "Runtime/BaseClasses/GameManager.h"

class LevelGameManager : public GameManager
{
    OXLEN_DECLARE_ABSTRACT_OBJECT(LevelGameManager, GameManager)
public:
    LevelGameManager(MemLabelId label, ObjectCreationMode mode) : GameManager(label, mode) {}

    const char* GetName() const override { return GetClassNameOfCachedType(); }

protected:
    ~LevelGameManager() override = default;
};
