#pragma once
// Shared by the persistent manager's tests: the engine's classes started as the player does, the
// file system, the read manager and the persistent manager with its hooks, the current directory at
// the writer-built fixtures (so that their external file names resolve), and one test class:
//
//   PersistentTestReader   31101: a reference "m_Target"; while `dereferenceWhileReading` is set,
//                          its read follows the reference (and records what it found).
#include <string>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/Tests/BaseClassesTestSupport.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/VirtualFileSystem/Tests/FileSystemTestSupport.h"

class PersistentTestReader : public Object
{
    OXLEN_DECLARE_OBJECT(PersistentTestReader, Object)
public:
    PersistentTestReader(MemLabelId label, ObjectCreationMode mode) : Object(label, mode) {}

    OXLEN_DECLARE_OBJECT_SERIALIZE()

    static inline bool dereferenceWhileReading = false;
    static inline Object* foundWhileReading = nullptr;
    PPtr<Object> m_Target;
};

class PersistentManagerTest : public CoreClassesTest
{
protected:
    void SetUp() override;
    void TearDown() override;
    void RegisterTestClasses() override;

    static PersistentManager& Manager() { return GetPersistentManager(); }
    // A fixture file written at build time, by its file name ("main.assets").
    static std::string FixturePath(const char* name);
    // Writes the file of the data writer's text into the temporary folder; its path.
    std::string WriteDataFile(const char* name, const std::string& text);
    // The live object of a file object, null when none.
    static Object* LiveObject(const char* path, long long fileID);

    TemporaryDirectory temp;

private:
    core::string m_PreviousDirectory;
};
