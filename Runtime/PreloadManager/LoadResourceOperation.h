#pragma once
// LoadResourceOperation: the load behind a script's asynchronous resource load. It reads the
// resources stored under one path (every resource for an empty path) with everything they depend
// on, sorted by their place in their files, and awakens them as every load operation does. Created
// and queued on the main thread.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/PreloadManager/LoadOperation.h"

class LoadResourceOperation final : public LoadOperation
{
public:
    explicit LoadResourceOperation(MemLabelId label);

    // Queued; the caller owns the returned reference. Without a resources table nothing is read.
    static LoadResourceOperation* LoadResource(const core::string& path);

private:
    ~LoadResourceOperation() override = default;
};
