#pragma once
// Video playback as seen by the rest of the engine. The implementation is installed by
// VideoManager::InitializeClass and cleared by VideoManager::CleanupClass; a null pointer means the
// feature is absent and callers skip the work.
class IVideo
{
public:
    virtual ~IVideo() = 0;
};

inline IVideo::~IVideo() = default;

IVideo* GetIVideo();
void SetIVideo(IVideo* implementation);
