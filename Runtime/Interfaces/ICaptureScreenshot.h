#pragma once
// The screen-capture module as seen by the rest of the engine. The implementation is installed by
// its module initialisation and cleared at its clean-up; a null pointer means the feature is absent
// and callers skip the work.
class ICaptureScreenshot
{
public:
    virtual ~ICaptureScreenshot() = 0;
};

inline ICaptureScreenshot::~ICaptureScreenshot() = default;

ICaptureScreenshot* GetICaptureScreenshot();
void SetICaptureScreenshot(ICaptureScreenshot* implementation);
