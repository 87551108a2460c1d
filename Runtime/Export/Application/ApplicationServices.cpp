#include "Runtime/Export/Application/ApplicationServices.h"

namespace
{
IApplicationPlatform* s_Platform = nullptr;
} // namespace

IApplicationPlatform* GetIApplicationPlatform()
{
    return s_Platform;
}

void SetIApplicationPlatform(IApplicationPlatform* platform)
{
    s_Platform = platform;
}
