#pragma once
// The DSP graph module as seen by the rest of the engine. The implementation is installed by its
// module initialisation and cleared at its clean-up; a null pointer means the feature is absent and
// callers skip the work.
class IDSPGraph
{
public:
    virtual ~IDSPGraph() = 0;
};

inline IDSPGraph::~IDSPGraph() = default;

IDSPGraph* GetIDSPGraph();
void SetIDSPGraph(IDSPGraph* implementation);
