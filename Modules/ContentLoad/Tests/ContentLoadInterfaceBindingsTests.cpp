// Scripts that load content through the internal calls of ContentLoadInterface: the guard on every
// call, the refusals raised into the script, the handles and arrays they receive, and objects that
// only become visible once their file is integrated.
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Modules/ContentLoad/Tests/ContentLoadTestSupport.h"
#include "Runtime/Export/Tests/ExportTestSupport.h"
#include "Runtime/Scripting/ContentLoadScriptingClasses.h"

namespace
{
struct ContentFileValue
{
    uint64_t id;
};
struct ContentNamespaceValue
{
    uint64_t id;
};
struct SceneValue
{
    int32_t handle;
};

using LoadCall = void(const ContentNamespaceValue&, NatrunString*, void*, int, const JobFence&, ContentFileValue&);
using SceneLoadCall = void(const ContentNamespaceValue&, NatrunString*, NatrunString*, const ContentSceneParameters&,
                           void*, int, const JobFence&, ContentFileValue&);

template <typename Function>
Function* ContentCall(const char* member)
{
    return InternalCall<Function>((std::string("Oxlen.Loading.ContentLoadInterface::") + member).c_str());
}

class ContentLoadInterfaceBindingsTest : public ExportBindingsTest
{
protected:
    void SetUp() override
    {
        ExportBindingsTest::SetUp();
        StartRecordingContentLoadSystem();
    }
    void TearDown() override
    {
        StopRecordingContentLoadSystem();
        ExportBindingsTest::TearDown();
    }

    // A script's load; the exception it raised in `raised`.
    static ContentFileValue Load(std::vector<uint64_t> dependencies, std::string* raised = nullptr,
                                 int count = -2)
    {
        ContentFileValue file{0};
        const std::string exception = RunScript(
            [&]
            {
                ContentCall<LoadCall>("LoadContentFileAsync_Injected")(
                    {1}, ManagedString("Content/a.content"), dependencies.data(),
                    count == -2 ? int(dependencies.size()) : count, JobFence(), file);
            });
        if (raised != nullptr)
            *raised = exception;
        else
            EXPECT_EQ(exception, "");
        return file;
    }
    static RecordingContentLoadBackend& Backend() { return *RecordingContentLoadBackend::s_Last; }
};

TEST_F(ContentLoadInterfaceBindingsTest, EveryCallIsRefusedOffTheMainThreadAndLoadsNothing)
{
    const ContentFileValue file{2};
    const ContentNamespaceValue space{1};
    const ContentSceneParameters parameters{0, 0, false};
    const CallFamily calls = {
        {"LoadContentFileAsync_Injected",
         [&](NatrunObject*)
         {
             ContentFileValue out{0};
             ContentCall<LoadCall>("LoadContentFileAsync_Injected")(space, ManagedString("a"), nullptr, 0, JobFence(),
                                                                   out);
         }},
        {"ContentFile_UnloadAsync_Injected",
         [&](NatrunObject*)
         {
             JobFence out;
             ContentCall<void(const ContentFileValue&, JobFence&)>("ContentFile_UnloadAsync_Injected")(file, out);
         }},
        {"ContentFile_GetObject_Injected",
         [&](NatrunObject*)
         { ContentCall<NatrunObject*(const ContentFileValue&, uint64_t)>("ContentFile_GetObject_Injected")(file, 1); }},
        {"ContentFile_GetObjects_Injected",
         [&](NatrunObject*)
         { ContentCall<NatrunObject*(const ContentFileValue&)>("ContentFile_GetObjects_Injected")(file); }},
        {"ContentFile_GetLoadingStatus_Injected",
         [&](NatrunObject*)
         { ContentCall<int(const ContentFileValue&)>("ContentFile_GetLoadingStatus_Injected")(file); }},
        {"ContentFile_IsHandleValid_Injected",
         [&](NatrunObject*)
         { ContentCall<unsigned char(const ContentFileValue&)>("ContentFile_IsHandleValid_Injected")(file); }},
        {"get_LoadingPriority", [](NatrunObject*) { ContentCall<int()>("get_LoadingPriority")(); }},
        {"set_LoadingPriority", [](NatrunObject*) { ContentCall<void(int)>("set_LoadingPriority")(4); }},
        {"WaitForLoadCompletion_Injected",
         [&](NatrunObject*)
         { ContentCall<unsigned char(const ContentFileValue&, int)>("WaitForLoadCompletion_Injected")(file, 0); }},
        {"WaitForJobCompletion_Injected",
         [](NatrunObject*)
         { ContentCall<unsigned char(const JobFence&, int)>("WaitForJobCompletion_Injected")(JobFence(), 0); }},
        {"LoadSceneAsync_Injected",
         [&](NatrunObject*)
         {
             ContentFileValue out{0};
             ContentCall<SceneLoadCall>("LoadSceneAsync_Injected")(space, ManagedString("a"), ManagedString("b"),
                                                                   parameters, nullptr, 0, JobFence(), out);
         }},
        {"ContentSceneFile_GetScene_Injected",
         [&](NatrunObject*)
         {
             SceneValue out{0};
             ContentCall<void(const ContentFileValue&, SceneValue&)>("ContentSceneFile_GetScene_Injected")(file, out);
         }},
        {"ContentSceneFile_GetStatus_Injected",
         [&](NatrunObject*)
         { ContentCall<int(const ContentFileValue&)>("ContentSceneFile_GetStatus_Injected")(file); }},
        {"ContentSceneFile_IntegrateAtEndOfFrame_Injected",
         [&](NatrunObject*)
         { ContentCall<void(const ContentFileValue&)>("ContentSceneFile_IntegrateAtEndOfFrame_Injected")(file); }},
        {"ContentSceneFile_UnloadAtEndOfFrame_Injected",
         [&](NatrunObject*) {
             ContentCall<unsigned char(const ContentFileValue&)>("ContentSceneFile_UnloadAtEndOfFrame_Injected")(file);
         }},
        {"ContentSceneFile_IsHandleValid_Injected",
         [&](NatrunObject*)
         { ContentCall<unsigned char(const ContentFileValue&)>("ContentSceneFile_IsHandleValid_Injected")(file); }},
        {"ContentSceneFile_WaitForCompletion_Injected",
         [&](NatrunObject*) {
             ContentCall<unsigned char(const ContentFileValue&, int)>("ContentSceneFile_WaitForCompletion_Injected")(
                 file, 0);
         }},
        {"GetContentFiles_Injected",
         [&](NatrunObject*)
         { ContentCall<NatrunObject*(const ContentNamespaceValue&)>("GetContentFiles_Injected")(space); }},
        {"GetSceneFiles_Injected",
         [&](NatrunObject*)
         { ContentCall<NatrunObject*(const ContentNamespaceValue&)>("GetSceneFiles_Injected")(space); }},
    };
    ASSERT_EQ(calls.size(), 19u);
    ExpectEachRefusedOffTheMainThread(calls, nullptr);
    EXPECT_EQ(RecordingContentLoadBackend::s_Last, nullptr) << "no load reached a back end";
}

TEST_F(ContentLoadInterfaceBindingsTest, RefusedLoadsRaiseIntoTheScript)
{
    const uint64_t loaded = Load({}).id;
    const struct
    {
        std::vector<uint64_t> dependencies;
        int count;
        std::string raised;
    } cases[] = {
        {{loaded, 0}, 2, "System.ArgumentException: Uninitialized ContentFile dependency passed at index 1."},
        {{77}, 1, "System.ArgumentException: A dependency was unavailable. ID: 77"},
        {{}, -1, "System.ArgumentException: The dependency list of -1 ContentFiles is not valid."},
    };
    for (const auto& c : cases)
    {
        std::string raised;
        EXPECT_EQ(Load(c.dependencies, &raised, c.count).id, 0u);
        EXPECT_EQ(raised, c.raised);
    }
    EXPECT_EQ(Backend().loads.size(), 1u);

    const uint64_t dependent = Load({loaded}).id;
    std::string raised = RunScript(
        [&]
        {
            JobFence fence;
            ContentCall<void(const ContentFileValue&, JobFence&)>("ContentFile_UnloadAsync_Injected")({loaded}, fence);
        });
    EXPECT_EQ(raised, "System.InvalidOperationException: Cannot unload ContentFile because another ContentFile is "
                      "referencing it");
    EXPECT_NE(dependent, 0u);
}

TEST_F(ContentLoadInterfaceBindingsTest, ListedFilesAreValidHandlesAndObjectsAppearOnceIntegrated)
{
    const uint64_t id = Load({}).id;
    Load({});
    ContentLoadFileContext& load = *Backend().loads[0];
    ProduceContentObjects(load, TypeOf<TestNamedAsset>(), 2);
    PublishContentObjects(load, 0, 2);

    NatrunObject* listed = nullptr;
    RunScript([&] { listed = ContentCall<NatrunObject*(const ContentNamespaceValue&)>("GetContentFiles_Injected")({1}); });
    const ScriptingArrayPtr files(listed);
    ASSERT_EQ(scripting_array_length_safe(files), 2u);
    EXPECT_NE(GetContentLoadScriptingClasses().contentFile, nullptr);
    for (uint32_t i = 0; i < 2; ++i)
    {
        const ContentFileValue file =
            *static_cast<const ContentFileValue*>(scripting_array_element_ptr(files, int(i), sizeof(ContentFileValue)));
        unsigned char valid = 0;
        RunScript([&] {
            valid = ContentCall<unsigned char(const ContentFileValue&)>("ContentFile_IsHandleValid_Injected")(file);
        });
        EXPECT_EQ(valid, 1) << file.id;
    }

    const auto getObject = [&]
    {
        NatrunObject* object = nullptr;
        EXPECT_EQ(RunScript(
                      [&] {
                          object = ContentCall<NatrunObject*(const ContentFileValue&, uint64_t)>(
                              "ContentFile_GetObject_Injected")({id}, 1);
                      }),
                  "");
        return object;
    };
    // Not integrated yet: the id exists, the object is not registered.
    const int32_t firstObject = GetContentLoadFrontend()->ContentFile_GetObject(id, 1);
    EXPECT_NE(firstObject, 0);
    EXPECT_EQ(getObject(), nullptr);
    EndContentLoad(load, true);
    unsigned char complete = 0;
    RunScript([&]
              { complete = ContentCall<unsigned char(const ContentFileValue&, int)>("WaitForLoadCompletion_Injected")({id}, 0); });
    EXPECT_EQ(complete, 1);
    EXPECT_NE(getObject(), nullptr);
    EXPECT_EQ(getObject(), WrapperOf(Object::IDToPointer(firstObject)));
}

TEST_F(ContentLoadInterfaceBindingsTest, TheLoadingPriorityRoundTrips)
{
    int priority = -5;
    RunScript(
        [&]
        {
            ContentCall<void(int)>("set_LoadingPriority")(4);
            priority = ContentCall<int()>("get_LoadingPriority")();
        });
    EXPECT_EQ(priority, 4);
    EXPECT_EQ(GetContentLoadFrontend()->GetIntegrationBudgetMs(), 50);
}
} // namespace
