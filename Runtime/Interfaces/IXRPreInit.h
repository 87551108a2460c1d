#pragma once
// XR start-up before graphics as seen by the rest of the engine. The implementation is installed by
// the construction of XRPreInit and cleared by its destruction; a null pointer means the feature is
// absent and callers skip the work.
class IXRPreInit
{
public:
    virtual ~IXRPreInit() = 0;
};

inline IXRPreInit::~IXRPreInit() = default;

IXRPreInit* GetIXRPreInit();
void SetIXRPreInit(IXRPreInit* implementation);
