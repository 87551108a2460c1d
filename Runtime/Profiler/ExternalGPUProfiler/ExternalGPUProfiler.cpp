#include "Runtime/Profiler/ExternalGPUProfiler/ExternalGPUProfiler.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
ExternalGPUProfilerFactory* s_Factory = nullptr;

RegisterRuntimeInitializeAndCleanup
    s_ExternalGpuProfilerFactoryLifetime(&StaticInitializeExternalGpuProfilerFactoryInterface,
                                         &StaticCleanupExternalGpuProfilerFactoryInterface, 0);

IExternalGPUProfiler* InstalledProfiler()
{
    return s_Factory != nullptr ? s_Factory->GetProfiler() : nullptr;
}
} // namespace

ExternalGPUProfilerFactory::~ExternalGPUProfilerFactory()
{
    SetProfiler(nullptr);
}

ExternalGPUProfilerFactory* ExternalGPUProfilerFactory::Get()
{
    return s_Factory;
}

void ExternalGPUProfilerFactory::SetProfiler(IExternalGPUProfiler* profiler)
{
    if (m_Profiler != nullptr && m_Profiler != profiler)
        OXLEN_DELETE(m_Profiler, m_Label);
    m_Profiler = profiler;
}

void StaticInitializeExternalGpuProfilerFactoryInterface(void*)
{
    if (s_Factory == nullptr)
        s_Factory = OXLEN_NEW(ExternalGPUProfilerFactory, kMemPermanent)(kMemPermanent);
}

void StaticCleanupExternalGpuProfilerFactoryInterface(void*)
{
    if (s_Factory == nullptr)
        return;
    OXLEN_DELETE(s_Factory, kMemPermanent);
    s_Factory = nullptr;
}

void ExternalGPUProfilerBeginCapture()
{
    if (IExternalGPUProfiler* profiler = InstalledProfiler())
        profiler->BeginGPUCapture();
}

void ExternalGPUProfilerEndCapture()
{
    if (IExternalGPUProfiler* profiler = InstalledProfiler())
        profiler->EndGPUCapture();
}

bool ExternalGPUProfilerIsAttached()
{
    IExternalGPUProfiler* profiler = InstalledProfiler();
    return profiler != nullptr && profiler->IsAttached();
}
