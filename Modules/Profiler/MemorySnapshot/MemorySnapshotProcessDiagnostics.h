#pragma once
// Times the steps of one memory capture and prints them to the console: each step's milliseconds
// (or that it failed) when the next one begins, and the total at the end. Capture thread only.
#include <cstdint>

class MemorySnapshotProcessDiagnostics
{
public:
    // Closes the running step and starts `name`; null ends the capture and prints the total.
    void Step(const char* name);
    // The running step's processing failed.
    void SetStepFailed() { m_StepFailed = true; }

private:
    const char* m_StepName = nullptr;
    uint64_t m_StartTicks = 0;
    uint64_t m_TotalMs = 0;
    bool m_StepFailed = false;
};
