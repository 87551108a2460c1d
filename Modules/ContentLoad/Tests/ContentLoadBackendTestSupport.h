#pragma once
// Shared by the content back end's tests and benchmark: the engine's classes with one test asset,
// the file system, jobs, the read manager and the persistent manager; content sets written by the
// data writer into a temporary folder; and loads driven straight into a back end, with the records
// the front end would make, waited for until the back end hands the file back.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Modules/ContentLoad/ContentLoadBackend.h"
#include "Modules/ContentLoad/ContentLoadFile.h"
#include "Modules/ContentLoad/ContentLoadFileContext.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/Tests/BaseClassesTestSupport.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/VirtualFileSystem/Tests/FileSystemTestSupport.h"

// 31401: a name, a reference and a payload string.
class ContentTestAsset : public NamedObject
{
    OXLEN_DECLARE_OBJECT(ContentTestAsset, NamedObject)
public:
    ContentTestAsset(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    OXLEN_DECLARE_OBJECT_SERIALIZE()

    void AwakeFromLoadThreaded() override { ++threadedAwakes; }

    PPtr<Object> m_Target;
    core::string m_Data;
    int threadedAwakes = 0;
};

// Counts the back end's notifications; a test waits on a file's backendDone flag through it.
class ContentTestFrontend : public IContentLoadFrontendBEInterface
{
public:
    void NotifyFileLoadComplete() override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        ++m_Notifications;
        m_Changed.notify_all();
    }
    void WaitFor(const ContentLoadFileContext& context)
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Changed.wait(lock, [&] { return context.backendDone.load(); });
    }
    int Notifications()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Notifications;
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    int m_Notifications = 0;
};

class ContentLoadBackendTest : public CoreClassesTest
{
protected:
    // One load: the records the front end keeps, destroyed with their unintegrated objects.
    struct Load
    {
        std::unique_ptr<ContentLoadFile> file;
        std::unique_ptr<ContentLoadFileContext> context;
    };

    void SetUp() override;
    void TearDown() override;
    void RegisterTestClasses() override;

    // Writes the data writer's content-set text into the temporary folder.
    void WriteContentSet(const std::string& text);
    core::string ContentPath(const std::string& name) const { return core::string(temp.Path(name).c_str()); }
    // Starts a load into the back end; `dependencies` are earlier loads (null for a placeholder).
    Load& StartLoad(const std::string& name, std::vector<Load*> dependencies = {}, JobFence fence = JobFence(),
                    bool scene = false);
    Load& LoadAndWait(const std::string& name, std::vector<Load*> dependencies = {});
    void Wait(Load& load) { frontend.WaitFor(*load.context); }
    // The object of a load by its local file id; null when absent or not produced.
    static ContentTestAsset* AssetOf(const Load& load, int64_t localFileID);
    // How many objects of a load were handed over for integration.
    static size_t QueuedCount(Load& load);

    ContentLoadBackend& Backend();
    void RecreateBackend(uint32_t pageCount, uint32_t pageSize);

    TemporaryDirectory temp;
    ContentTestFrontend frontend;
    // The id the next load gets.
    ContentFileId nextId = kFirstContentFileId;
    LogCapture log;

private:
    std::unique_ptr<ContentLoadBackend> m_Backend;
    std::vector<std::unique_ptr<Load>> m_Loads;
    core::string m_PreviousDirectory;
};
