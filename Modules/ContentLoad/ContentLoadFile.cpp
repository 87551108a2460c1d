#include "Modules/ContentLoad/ContentLoadFile.h"

namespace
{
const char* const s_SceneLoadStatus[] = {"InProgress", "WaitingToIntegrate", "IntegrateNextFrame", "Complete",
                                         "Failed"};
} // namespace

const char* GetContentSceneStatusName(int32_t status)
{
    if (status < 0 || status >= int32_t(sizeof(s_SceneLoadStatus) / sizeof(s_SceneLoadStatus[0])))
        return "Unknown";
    return s_SceneLoadStatus[status];
}

ContentLoadFile::ContentLoadFile(MemLabelId label_, ContentFileId id_, uint64_t namespaceId_, const core::string& path_,
                                 dynamic_array<ContentLoadFile*>&& dependencies_)
    : label(label_), id(id_), path(path_, label_), dependencies(std::move(dependencies_)), namespaceId(namespaceId_),
      result(label_)
{
    for (ContentLoadFile* dependency : dependencies)
    {
        if (dependency != nullptr)
            ++dependency->dependentCount;
    }
}

void ContentLoadFile::ReleaseDependencies()
{
    for (ContentLoadFile* dependency : dependencies)
    {
        if (dependency != nullptr)
            --dependency->dependentCount;
    }
}
