#include "Modules/ContentLoad/ContentLoadFileContext.h"

#include "Runtime/Scripting/ScriptingBackendApi.h"

ContentLoadFileContext::ContentLoadFileContext(MemLabelId label, ContentLoadFile* file_, const JobFence& dependencyFence)
    : file(file_), integrateQueue(kIntegrateQueueInitialCapacity, kIntegrateQueueMaximumCapacity, label),
      instanceIDToObject(label), scriptReferences(label), pendingAwake(label), domain(scripting_domain_get()),
      explicitDependencyFence(dependencyFence), sceneAwakeQueue(label)
{
}
