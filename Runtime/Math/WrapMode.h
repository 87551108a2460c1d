#pragma once
// WrapMode: the engine-wide setting for what a timed sequence (an animation, a curve) does past
// its ends. The values are flags of the serialized and script-facing enumeration, so they are
// fixed; 1 has two names.

enum WrapMode
{
    kWrapModeDefault = 0,
    kWrapModeOnce = 1,
    kWrapModeClamp = 1,
    kWrapModeLoop = 2,
    kWrapModePingPong = 4,
    kWrapModeClampForever = 8,
};
