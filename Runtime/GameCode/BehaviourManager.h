#pragma once
// The three managers the player loop runs each frame: BehaviourManager calls Update,
// FixedBehaviourManager FixedUpdate (once per fixed step) and LateBehaviourManager LateUpdate.
// Each integrates only its own pending behaviours, at the start of its own pass: a behaviour
// enabled during Update is first late-updated in the same frame and first updated in the next.
// One instance of each lives from Behaviour's class initialisation to its class clean-up. Main
// thread.
#include "Runtime/GameCode/BaseBehaviourManager.h"

class BehaviourManager final : public BaseBehaviourManager
{
public:
    // One "BehaviourUpdate" sample around the pass.
    void Update() override;
    static void UpdateBehaviour(Behaviour& behaviour);
};

class FixedBehaviourManager final : public BaseBehaviourManager
{
public:
    // One "FixedBehaviourUpdate" sample around the pass.
    void Update() override;
    static void UpdateBehaviour(Behaviour& behaviour);
};

class LateBehaviourManager final : public BaseBehaviourManager
{
public:
    // One "LateBehaviourUpdate" sample around the pass.
    void Update() override;
    static void UpdateBehaviour(Behaviour& behaviour);
};

BehaviourManager& GetBehaviourManager();
FixedBehaviourManager& GetFixedBehaviourManager();
LateBehaviourManager& GetLateBehaviourManager();

// Behaviour's class initialisation and clean-up: all three, in the order above.
void CreateBehaviourManagers();
void DestroyBehaviourManagers();
