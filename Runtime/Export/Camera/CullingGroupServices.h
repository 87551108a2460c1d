#pragma once
// What the culling-group internal calls need from the culling subsystem: a culling group (bounding
// spheres tested for visibility and sorted into distance bands) and its creation. The culling
// subsystem installs its implementation when it starts and removes it when it stops; while none is
// installed, creating a group raises the InvalidOperationException of
// Scripting::CreateUnavailableOperationException. Main thread.
#include <cstddef>

#include "Runtime/Scripting/ScriptingTypes.h"

struct Vector3f;

class ICullingGroup
{
public:
    // The managed object the group reports its changes to.
    virtual void SetScriptingObject(ScriptingObjectPtr object) = 0;
    // Writes at most resultSize sphere indices, from the firstIndex-th match on; the number written.
    virtual int QueryIndices(bool visible, int distanceIndex, int options, unsigned* result, unsigned firstIndex,
                             unsigned resultSize) = 0;
    virtual bool IsVisible(int index) = 0;
    virtual int GetDistance(int index) = 0;
    virtual void SetBoundingDistances(const float* distances, size_t count) = 0;
    virtual void SetDistanceReferencePoint(const Vector3f& point) = 0;
    virtual int GetBoundingSphereCount() = 0;

protected:
    ~ICullingGroup() = default;
};

class ICullingSystem
{
public:
    virtual ~ICullingSystem() = 0;

    // A group allocated under the culling label (16-byte aligned) and constructed.
    virtual ICullingGroup* CreateCullingGroup() = 0;
    // Destroys and frees the group.
    virtual void DestroyCullingGroup(ICullingGroup* group) = 0;
};

inline ICullingSystem::~ICullingSystem() = default;

// Null while the culling subsystem is absent.
ICullingSystem* GetICullingSystem();
void SetICullingSystem(ICullingSystem* system);
