#pragma once
// The hook through which a platform's GPU debugging tool takes frame captures on request of
// graphics debugging scripts. The player installs no tool: without one, beginning and ending a
// capture do nothing and no tool is attached.
#include "Runtime/Allocator/MemLabel.h"

class IExternalGPUProfiler
{
public:
    virtual ~IExternalGPUProfiler() = default;
    virtual void BeginGPUCapture() = 0;
    virtual void EndGPUCapture() = 0;
    virtual bool IsAttached() = 0;
};

// One instance between the static initialisation (order 0) and clean-up.
class ExternalGPUProfilerFactory
{
public:
    explicit ExternalGPUProfilerFactory(const MemLabelId& label) : m_Label(label) {}
    ~ExternalGPUProfilerFactory();
    ExternalGPUProfilerFactory(const ExternalGPUProfilerFactory&) = delete;
    ExternalGPUProfilerFactory& operator=(const ExternalGPUProfilerFactory&) = delete;

    // Null outside its lifetime.
    static ExternalGPUProfilerFactory* Get();

    // The factory owns the tool, allocated with its label, and frees it with itself.
    void SetProfiler(IExternalGPUProfiler* profiler);
    IExternalGPUProfiler* GetProfiler() const { return m_Profiler; }
    const MemLabelId& GetLabel() const { return m_Label; }

private:
    MemLabelId m_Label;
    IExternalGPUProfiler* m_Profiler = nullptr;
};

void StaticInitializeExternalGpuProfilerFactoryInterface(void* userData);
void StaticCleanupExternalGpuProfilerFactoryInterface(void* userData);

// The installed tool's capture requests; nothing without one.
void ExternalGPUProfilerBeginCapture();
void ExternalGPUProfilerEndCapture();
bool ExternalGPUProfilerIsAttached();
