#pragma once
// Behaviour: a component that can be switched on and off. While it is enabled and its game object
// is active, it is registered with the update managers its class chooses (BehaviourManager.h),
// which call its Update, FixedUpdate or LateUpdate each frame. Each concrete class embeds one list
// node per manager it can join and supplies AddToManager and RemoveFromManager, which add and
// remove those nodes with the execution order it runs under (-1 for the engine's own behaviours).
// Main thread.
#include <cstdint>

#include "Runtime/BaseClasses/Component.h"

class Behaviour : public Oxlen::Component
{
    OXLEN_DECLARE_ABSTRACT_OBJECT(Behaviour, Oxlen::Component)
public:
    Behaviour(MemLabelId label, ObjectCreationMode mode) : Oxlen::Component(label, mode) {}

    // The global update managers' life.
    static void InitializeClass();
    static void CleanupClass();

    // Registers when the game object is active and the behaviour enabled.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // A behaviour destroyed while registered leaves its managers here, on the main thread, rather
    // than in its destructor, which may run on the batch-deletion thread.
    void MainThreadCleanup() override;

    // Unregisters, keeping the enabled switch.
    void Deactivate(DeactivateOperation operation) override;
    bool HasEnabled() const override { return true; }
    bool GetEnabled() const override { return m_Enabled != 0; }
    // Nothing when the value is the stored one.
    void SetEnabled(bool enabled) override;

    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}

    // Registered with the managers (scripts' isActiveAndEnabled).
    bool IsAddedToManager() const { return m_RegisteredWithManagers != 0; }
    // Registers or unregisters so that the behaviour is registered exactly when the game object is
    // active and the behaviour enabled. The flag is set before the managers are told.
    void UpdateEnabledState(bool active);

    // "m_Enabled" after the component's fields, aligned.
    OXLEN_DECLARE_OBJECT_SERIALIZE()

protected:
    ~Behaviour() override = default;

    virtual void AddToManager() = 0;
    virtual void RemoveFromManager() = 0;

private:
    bool IsGameObjectActive() const;

    uint8_t m_Enabled = 1;
    uint8_t m_RegisteredWithManagers = 0;
};
