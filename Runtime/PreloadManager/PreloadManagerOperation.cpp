#include "Runtime/PreloadManager/PreloadManagerOperation.h"

void PreloadManagerOperation::SetFinalTiming(float, float, float, float) {}

bool PreloadManagerOperation::IntegrateTimeSliced(int)
{
    return true;
}

core::string PreloadManagerOperation::GetDebugName()
{
    return core::string();
}
