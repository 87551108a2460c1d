#pragma once
// The managed steps of a memory snapshot: heap sections, stacks, types with their fields, and GC
// handle targets. A live capture stops the managed world, enumerates the collector's heap, the
// classes and the handles, and restarts it; while no managed runtime is bound there is nothing to
// enumerate and the steps carry empty lists. A stream-in process reads the steps' values instead.
class MemorySnapshotProcess;

class ScriptingMemorySnapshot
{
public:
    static void Capture(MemorySnapshotProcess& process);
};
