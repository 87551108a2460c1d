#pragma once
// The DSP graph module as seen by the rest of the engine. The implementation is installed by its
// module initialisation and cleared at its clean-up; a null pointer means the feature is absent and
// callers skip the work.
#include <cstddef>

class IDSPGraph
{
public:
    virtual ~IDSPGraph() = 0;
    // Memory for audio kernels; null when the module refuses (outside a kernel context).
    virtual void* AllocateArray(size_t size) = 0;
    // False when the module refuses to free the memory.
    virtual bool FreeArray(void* pointer) = 0;
};

inline IDSPGraph::~IDSPGraph() = default;

IDSPGraph* GetIDSPGraph();
void SetIDSPGraph(IDSPGraph* implementation);
