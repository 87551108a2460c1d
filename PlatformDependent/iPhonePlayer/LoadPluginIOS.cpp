#include "PlatformDependent/iPhonePlayer/LoadPluginIOS.h"

#include "Platform/Apple/ClassRegistry.h"

bool PLATFORM_LoadPlugin_IOS(const char* className)
{
    const apple::Class* klass = apple::LookUpClass(className);
    if (klass == nullptr || !klass->RespondsToSelector("loadPlugin"))
        return false;
    return klass->Send("loadPlugin");
}
