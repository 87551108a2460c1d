#pragma once
// GlobalGameManager: the base of the project-wide managers, loaded once from the
// "globalgamemanagers" file into the first 20 context slots.
#include "Runtime/BaseClasses/GameManager.h"

class GlobalGameManager : public GameManager
{
    OXLEN_DECLARE_ABSTRACT_OBJECT(GlobalGameManager, GameManager)
public:
    GlobalGameManager(MemLabelId label, ObjectCreationMode mode) : GameManager(label, mode) {}

    const char* GetName() const override { return GetClassNameOfCachedType(); }

protected:
    ~GlobalGameManager() override = default;
};
