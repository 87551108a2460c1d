#pragma once
// The terrain module as seen by the rest of the engine. The implementation is installed by its
// module initialisation and cleared at its clean-up; a null pointer means the feature is absent and
// callers skip the work.
class ITerrainManager
{
public:
    virtual ~ITerrainManager() = 0;
};

inline ITerrainManager::~ITerrainManager() = default;

ITerrainManager* GetITerrainManager();
void SetITerrainManager(ITerrainManager* implementation);
