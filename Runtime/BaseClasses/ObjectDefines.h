#pragma once
// The small enumerations every engine object's code passes around: how an object is created, why it
// is being awakened and why its components are deactivated.

// Passed to constructors and produce functions; decides how Object::Produce registers the object.
enum ObjectCreationMode : int
{
    // Registered under the object lock.
    kCreateRegistered = 0,
    // Produced on a loading thread: an object given an instance id stays unregistered until the main
    // thread registers it; one without an id is registered under the lock as with kCreateRegistered.
    kCreateOffMainThread = 1,
    // Registered without taking the lock: the caller holds it for writing.
    kCreateRegisteredNoLock = 2,
};

// The argument of every AwakeFromLoad.
enum AwakeFromLoadMode : int
{
    kDefaultAwakeFromLoad = 0,
    kDidLoadFromDisk = 3,
    kInstantiateOrCreateFromCodeAwakeFromLoad = 4,
    kActivateAwakeFromLoad = 8,
};

// Why a game object's components are deactivated; components may skip work that the removal or
// destruction that follows makes pointless.
enum DeactivateOperation : int
{
    kDeactivateNormal = 0,
    // The component is about to be removed and destroyed.
    kDeactivateComponentRemoval = 1,
    // The game object is about to be destroyed.
    kDeactivateGameObjectDestruction = 2,
};
