#pragma once
// What a script's OnRenderImage asks of its camera's image-filter chain through the method's
// attributes. The camera decides where each insertion value runs. Main thread.
#include "Runtime/Scripting/ScriptingTypes.h"

struct ImageEffectOptions
{
    bool transformsToLDR;
    bool usesCommandBuffer;
    // 0 with ImageEffectOpaque, else 2 with ImageEffectAfterScale, else 1.
    int insertion;
};

// An attribute class the core module lacks counts as not carried.
ImageEffectOptions GetImageEffectOptions(ScriptingMethodPtr onRenderImage);
