#include "Runtime/Mono/ScriptImageEffect.h"

#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"

namespace
{
bool Carries(ScriptingMethodPtr method, ScriptingClassPtr attribute)
{
    return attribute != nullptr && scripting_method_has_attribute(method, attribute);
}
} // namespace

ImageEffectOptions GetImageEffectOptions(ScriptingMethodPtr onRenderImage)
{
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    ImageEffectOptions options;
    options.transformsToLDR = Carries(onRenderImage, core.imageEffectTransformsToLDR);
    options.usesCommandBuffer = Carries(onRenderImage, core.imageEffectUsesCommandBuffer);
    if (Carries(onRenderImage, core.imageEffectOpaque))
        options.insertion = 0;
    else if (Carries(onRenderImage, core.imageEffectAfterScale))
        options.insertion = 2;
    else
        options.insertion = 1;
    return options;
}
