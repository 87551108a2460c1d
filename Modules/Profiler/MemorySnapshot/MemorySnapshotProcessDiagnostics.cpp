#include "Modules/Profiler/MemorySnapshot/MemorySnapshotProcessDiagnostics.h"

#include "External/platkit/Platkit_Timer.h"
#include "Runtime/Logging/LogAssert.h"

void MemorySnapshotProcessDiagnostics::Step(const char* name)
{
    using namespace OxlenClassic;
    const uint64_t now = Platkit_Timer_GetHighPrecisionTimerTicks();
    if (m_StepName != nullptr)
    {
        const Platkit_Timer_TickToNanosecondConversionRatio ratio =
            Platkit_Timer_GetTicksToNanosecondsConversionRatio();
        const double elapsedNs = double(now - m_StartTicks) * double(ratio.ticksToNanosecondsNumerator) /
                                 double(ratio.ticksToNanosecondsDenominator);
        const uint64_t elapsedMs = static_cast<uint64_t>(elapsedNs / 1e6 + 0.5);
        m_TotalMs += elapsedMs;
        if (m_StepFailed)
            printf_console("MemoryCapture: Failed processing of %s\n", m_StepName);
        else
            printf_console("MemoryCapture: %s : %llu ms\n", m_StepName, static_cast<unsigned long long>(elapsedMs));
        m_StepFailed = false;
    }
    m_StepName = name;
    m_StartTicks = now;
    if (name == nullptr)
        printf_console("MemoryCapture took: %llu ms\n", static_cast<unsigned long long>(m_TotalMs));
}
