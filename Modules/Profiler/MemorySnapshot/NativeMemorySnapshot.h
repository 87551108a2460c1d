#pragma once
// The native object steps of a memory snapshot: the runtime types, the live engine objects with
// their references and metadata, and the loaded scenes. Until the object system exists there are
// no registered types, objects or scenes and a live capture carries empty lists. A stream-in
// process reads the steps' values instead.
class MemorySnapshotProcess;

class NativeMemorySnapshot
{
public:
    static void Capture(MemorySnapshotProcess& process);
};
