#pragma once
// PathNamePersistentManager: the persistent manager that knows files by their path names. Paths
// that differ only in letter case are one file, spelled as first given; file indices are dense from
// 0 and never reused.
//
// InitPathNamePersistentManager creates it at start-up (after the classes are registered and before
// anything loads) and installs the persistent manager's hooks in the object registry: reading
// missing objects, preallocating referenced ones, ids from paths and file ids, the file-local
// identifier conversions, making objects unpersistent. CleanupPersistentManager removes the hooks
// and destroys it.
#include <map>

#include "Runtime/Serialize/PersistentManager.h"

class PathNamePersistentManager : public PersistentManager
{
public:
    explicit PathNamePersistentManager(const MemLabelId& label);
    ~PathNamePersistentManager() override;

    int InsertFileIdentifierInternal(const FileIdentifier& identifier, FileIdentifierInsertMode mode) override;
    int InsertPathNameInternal(core::string_ref path, bool create) override;
    FileIdentifier PathIDToFileIdentifierInternal(int pathID) const override;
    core::string PathIDToPathNameInternal(int pathID, bool) const override;

private:
    typedef std::map<core::string, int, std::less<core::string>,
                     stl_allocator<std::pair<const core::string, int>, kMemSerializationId>>
        PathToPathID;

    PathToPathID m_LowerCasePathToPathID;
    dynamic_array<core::string> m_PathNames;
};

void InitPathNamePersistentManager();
void CleanupPersistentManager();
