#include "Platform/Device/DeviceInformation.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
// The value after the colon of the first "/proc/cpuinfo" line that starts with `key`, without its
// line end; false when there is none.
bool ReadCpuInfo(const char* key, char* value, size_t size)
{
    FILE* file = fopen("/proc/cpuinfo", "r");
    if (file == nullptr)
        return false;
    char line[512];
    bool found = false;
    while (!found && fgets(line, sizeof(line), file) != nullptr)
    {
        const char* colon = strchr(line, ':');
        if (strncmp(line, key, strlen(key)) != 0 || colon == nullptr)
            continue;
        const char* text = colon + 1;
        while (*text == ' ')
            ++text;
        snprintf(value, size, "%s", text);
        value[strcspn(value, "\n")] = 0;
        found = true;
    }
    fclose(file);
    return found;
}

struct ProcessorInformation
{
    char name[256] = "x86_64";
    int frequencyMHz = 0;

    ProcessorInformation()
    {
        char text[256];
        if (ReadCpuInfo("model name", text, sizeof(text)) && text[0] != 0)
            snprintf(name, sizeof(name), "%s", text);
        if (ReadCpuInfo("cpu MHz", text, sizeof(text)))
            frequencyMHz = atoi(text);
    }
};

const ProcessorInformation& Processor()
{
    static const ProcessorInformation processor;
    return processor;
}
} // namespace

extern "C"
{
const char* OxlenDeviceName()
{
    return "Oxlen Simulator";
}

const char* OxlenDeviceModel()
{
    return "iPhone";
}

const char* OxlenSystemDescription()
{
    return "iOS 17.0";
}

const char* OxlenVendorIdentifier()
{
    return "0b1e7a4c-5d3f-4e2a-9c6b-8f0d1a2b3c4d";
}

float OxlenBatteryLevel()
{
    return -1.0f;
}

int OxlenBatteryState()
{
    return 0;
}

const char* OxlenPreferredLanguage()
{
    return "en-us";
}

const char* OxlenProcessorName()
{
    return Processor().name;
}

int OxlenProcessorFrequencyMHz()
{
    return Processor().frequencyMHz;
}

bool OxlenDeviceHasGyroscope()
{
    return false;
}

bool OxlenDeviceCanVibrate()
{
    return false;
}
}
