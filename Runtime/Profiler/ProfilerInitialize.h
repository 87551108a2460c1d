#pragma once
// Profiler start-up and clean-up, run from the engine's static initialisation list (order -200):
// the registry and the profiler runtime are created early in engine start and destroyed late in
// its clean-up. Before and after, every sampling function still works: no listener can exist and
// nothing records. The profiler runtime (Modules/Profiler) implements these.

void profiler_initialize();
void StaticInitializeProfiler(void* userData);
void StaticCleanupProfiler(void* userData);
