#pragma once
// The XR display as seen by the rest of the engine. The implementation is installed by the
// construction of the XRDisplay and cleared by its destruction; a null pointer means the feature is
// absent and callers skip the work.
class IXRDisplay
{
public:
    virtual ~IXRDisplay() = 0;
};

inline IXRDisplay::~IXRDisplay() = default;

IXRDisplay* GetIXRDisplay();
void SetIXRDisplay(IXRDisplay* implementation);
