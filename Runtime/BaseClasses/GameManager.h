#pragma once
// GameManager: the base of the engine's singleton managers, which the manager context holds by
// slot (ManagerContext.h). Project-wide managers derive from GlobalGameManager, per-scene ones from
// LevelGameManager.
#include "Runtime/BaseClasses/Object.h"

class GameManager : public Object
{
    OXLEN_DECLARE_ABSTRACT_OBJECT(GameManager, Object)
public:
    GameManager(MemLabelId label, ObjectCreationMode mode) : Object(label, mode) {}

    // Every context slot that holds this manager becomes empty.
    void MainThreadCleanup() override;

    virtual bool ShouldWriteForBuild() const { return true; }
    virtual void NetworkOnApplicationQuit() {}
    virtual void NetworkUpdate() {}

protected:
    ~GameManager() override = default;

    // The class name, read through the cached type index.
    const char* GetClassNameOfCachedType() const;
};
