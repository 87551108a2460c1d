#pragma once
// The two directions between the content loader's halves. The front end (main thread) owns files,
// ids and integration and hands each load to the back end; the back end (jobs) reads the file and
// tells the front end, from a job thread, when a file has reached its last state.
#include "Runtime/Allocator/MemLabel.h"

struct ContentLoadFileContext;

class IContentLoadFrontendBEInterface
{
public:
    virtual ~IContentLoadFrontendBEInterface() = default;
    // Any thread; only wakes a main thread that waits for a load.
    virtual void NotifyFileLoadComplete() = 0;
};

class IContentLoadBackendInterface
{
public:
    virtual ~IContentLoadBackendInterface() = default;
    // Main thread. The back end fills the context and, last, its success and backendDone flags.
    virtual void LoadContentFile(ContentLoadFileContext* context) = 0;
    virtual void RequestLoadCancellation(ContentLoadFileContext* context) = 0;
    virtual void SetFrontendMessageInterface(IContentLoadFrontendBEInterface* frontend) = 0;
};

typedef IContentLoadBackendInterface* (*ContentLoadBackendFactory)(MemLabelId label, MemLabelId jobLabel,
                                                                  IContentLoadFrontendBEInterface* frontend);
// The engine's back end; `label` for its own memory, `jobLabel` for per-file and per-job records.
IContentLoadBackendInterface* CreateContentLoadSystemBackend(MemLabelId label, MemLabelId jobLabel,
                                                             IContentLoadFrontendBEInterface* frontend);
