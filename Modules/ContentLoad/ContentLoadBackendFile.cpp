#include "Modules/ContentLoad/ContentLoadBackendFile.h"

#include "Modules/ContentLoad/ContentLoadFileContext.h"
#include "Modules/ContentLoad/FileStreamerReader.h"
#include "Runtime/Allocator/MemoryMacros.h"

namespace
{
const char* const s_DirectHandleStateNames[kDirectHandleStateCount] = {
    "DirectHandleState_Initialize",
    "DirectHandleState_WaitingForExplicitDependency",
    "DirectHandleState_WaitingForDependencies",
    "DirectHandleState_WaitForLegacyHeader",
    "DirectHandleState_WaitForMetadataFileIO",
    "DirectHandleState_WaitForMetadataProcessing",
    "DirectHandleState_ReadingObjects",
    "DirectHandleState_WaitForReadObjects",
    "DirectHandleState_WaitingForSceneProcessing",
    "DirectHandleState_WaitForCanceling",
    "DirectHandleState_WaitForCompletion",
    "DirectHandleState_WaitingForIntegrate",
};
} // namespace

const char* GetDirectHandleStateName(int32_t state)
{
    return state >= 0 && state < kDirectHandleStateCount ? s_DirectHandleStateNames[state] : "Unknown";
}

ContentLoadFileContextBE::ContentLoadFileContextBE(ContentLoadBackend& backend_, ContentLoadFileContext* frontend_,
                                                   AtomicNodeFreeList& freeList, MemLabelId label_)
    : frontend(frontend_), id(frontend_->file->id), remapping(*this, label_), fileIDs(label_), objectInfos(label_),
      types(label_), objectRead(label_), dependents(label_), metadataPages(label_), pages(label_),
      ioEvents(freeList, label_), backend(backend_), label(label_)
{
}

ContentLoadFileContextBE::~ContentLoadFileContextBE()
{
    ReleasePageList();
    ReleaseExplicitDependencyWaiter(waiter);
    if (blockingReader != nullptr)
        OXLEN_DELETE(blockingReader, label);
    if (serializedFile != nullptr)
        serializedFile->Release();
    // Events of an abandoned file: their pages go back.
    void* words[3];
    while (ioEvents.Dequeue(words[0], words[1], words[2]))
    {
        if (words[1] != nullptr)
            static_cast<FileStreamerPage*>(words[1])->Release();
    }
}

ContentLoadFile& ContentLoadFileContextBE::GetFile() const
{
    return *frontend->file;
}

bool ContentLoadFileContextBE::IsScene() const
{
    return frontend->file->isScene;
}

void ContentLoadFileContextBE::ReleasePageList()
{
    for (FileStreamerPage* page : pages)
        page->Release();
    pages.clear();
}
