#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/Resources/ResourceServices.h"
#include "Runtime/Export/Resources/Resources.bindings.h"
#include "Runtime/Export/Scripting/AsyncOperation.h"
#include "Runtime/Export/Tests/ExportTestSupport.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ManagedListLayout.h"
#include "Runtime/Scripting/Marshalling/MarshallingCore.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/TextAsset.h"

namespace
{
using ResourceLoadCall = ScriptingBackendNativeObjectPtrOpaque*(ScriptingBackendNativeStringPtrOpaque*,
                                                                ScriptingBackendNativeObjectPtrOpaque*);
using ResourceLoadAllCall = ScriptingBackendNativeArrayPtrOpaque*(ScriptingBackendNativeStringPtrOpaque*,
                                                                  ScriptingBackendNativeObjectPtrOpaque*);
using ResourceUnloadCall = ScriptingBackendNativeObjectPtrOpaque*();

int g_LiveResourceOperations = 0;

class ResourceOperation : public AsyncOperation
{
public:
    ResourceOperation() : AsyncOperation(kMemTempAlloc) { ++g_LiveResourceOperations; }
    bool IsDone() const override { return false; }
    float GetProgress() const override { return 0.0f; }

protected:
    ~ResourceOperation() override { --g_LiveResourceOperations; }
};

class FakeResources : public IResourceManager
{
public:
    void Add(const char* path, int32_t instanceID) { entries.push_back({core::string(path), instanceID}); }

    void GetPathRange(const core::string& path, dynamic_array<ResourceEntry>& out) override
    {
        for (const ResourceEntry& entry : entries)
        {
            if (entry.path == path)
                out.push_back(entry);
        }
    }
    void GetAll(dynamic_array<ResourceEntry>& out) override
    {
        for (const ResourceEntry& entry : entries)
            out.push_back(entry);
    }
    bool IsObjectAvailable(int32_t) override { return false; }
    void PreloadDependencies(int32_t instanceID) override { preloaded.push_back(instanceID); }

    std::vector<ResourceEntry> entries;
    std::vector<int32_t> preloaded;
};

class FakeResourceOperations : public IResourceOperations
{
public:
    AsyncOperation* LoadResource(const core::string& path) override
    {
        loadedPath = path.c_str();
        return OXLEN_NEW(ResourceOperation, kMemTempAlloc)();
    }
    AsyncOperation* CreateUnloadUnusedAssetsOperation(bool first, bool second) override
    {
        unloadFlags = std::to_string(first) + std::to_string(second);
        return OXLEN_NEW(ResourceOperation, kMemTempAlloc)();
    }

    std::string loadedPath;
    std::string unloadFlags;
};

class ResourcesBindingsTest : public ExportBindingsTest
{
protected:
    void SetUp() override
    {
        ExportBindingsTest::SetUp();
        SetIResourceManager(&resources);
        SetIResourceOperations(&operations);
    }
    void TearDown() override
    {
        SetIResourceManager(nullptr);
        SetIResourceOperations(nullptr);
        ExportBindingsTest::TearDown();
    }

    TextAsset* MakeNote() { return Make<TextAsset>(); }

    NatrunObject* Load(const char* path, ScriptingClassPtr klass, std::string* raised = nullptr)
    {
        NatrunObject* loaded = nullptr;
        const std::string exception = RunScript(
            [&]
            {
                loaded = InternalCall<ResourceLoadCall>("OxlenEngine.ResourcesAPIInternal::Load")(
                    path != nullptr ? ManagedString(path) : nullptr, TypeObjectOf(klass));
            });
        if (raised != nullptr)
            *raised = exception;
        else
            EXPECT_EQ(exception, "");
        return loaded;
    }

    std::vector<Object*> LoadAll(const char* path, ScriptingClassPtr klass)
    {
        ScriptingBackendNativeArrayPtrOpaque* array = nullptr;
        EXPECT_EQ(RunScript(
                      [&]
                      {
                          array = InternalCall<ResourceLoadAllCall>("OxlenEngine.ResourcesAPIInternal::LoadAll")(
                              ManagedString(path), TypeObjectOf(klass));
                      }),
                  "");
        std::vector<Object*> objects;
        for (uint32_t i = 0; i < scripting_array_length_safe(ScriptingArrayPtr(array)); ++i)
            objects.push_back(static_cast<Object*>(Scripting::GetCachedPtrFromScriptingWrapper(
                Scripting::GetScriptingArrayObjectElementNoRefImpl(ScriptingArrayPtr(array), int(i)))));
        return objects;
    }

    FakeResources resources;
    FakeResourceOperations operations;
};

TEST(StartsWithPath, FoldersMatchWholeNamesWithoutRegardToCase)
{
    EXPECT_TRUE(StartsWithPath("Levels/One", "levels"));
    EXPECT_TRUE(StartsWithPath("Levels/One/", "Levels/"));
    EXPECT_TRUE(StartsWithPath("levels", "Levels"));
    EXPECT_FALSE(StartsWithPath("LevelsExtra/One", "Levels"));
    EXPECT_FALSE(StartsWithPath("Lev", "Levels"));
    EXPECT_TRUE(StartsWithPath("anything", ""));
    EXPECT_TRUE(StartsWithPath("", ""));
    EXPECT_TRUE(StartsWithPath("a/b/c", "a?b")) << "a slash of the path matches any character";
    EXPECT_FALSE(StartsWithPath("a/bc", "a?b"));
    EXPECT_FALSE(StartsWithPath("ab/c", "a/"));
    EXPECT_EQ(ConvertSeparatorsToOxlenCopy("Levels\\One\\Two"), "Levels/One/Two");
}

TEST_F(ResourcesBindingsTest, WithoutContentLoadingTheCallsRaiseAnUnavailableOperation)
{
    SetIResourceManager(nullptr);
    std::string raised;
    Load("Text/Note", CoreClass("TextAsset"), &raised);
    EXPECT_EQ(raised, "System.InvalidOperationException: Resources.Load is not available: its subsystem is not part "
                      "of this runtime yet.");
}

TEST_F(ResourcesBindingsTest, APathWithBackslashesFindsTheEntryRegisteredWithSlashes)
{
    TextAsset* note = MakeNote();
    resources.Add("Text/Note", note->GetInstanceID());
    EXPECT_EQ(Load("Text\\Note", CoreClass("TextAsset")), WrapperOf(note));
    EXPECT_EQ(resources.preloaded, std::vector<int32_t>{note->GetInstanceID()}) << "dependencies first";
    EXPECT_EQ(Load("Text/Other", CoreClass("TextAsset")), nullptr);
    EXPECT_EQ(Load(nullptr, CoreClass("TextAsset")), nullptr);
}

TEST_F(ResourcesBindingsTest, AComponentTypeFindsThePrefabsComponent)
{
    Transform* prefab = MakePlaced("Hero");
    resources.Add("Prefabs/Hero", 0); // skipped
    resources.Add("Prefabs/Hero", MakeNote()->GetInstanceID());
    resources.Add("Prefabs/Hero", prefab->GetGameObjectPtr()->GetInstanceID());
    EXPECT_EQ(Load("Prefabs/Hero", CoreClass("Transform")), WrapperOf(prefab)) << "the second entry matches";
    EXPECT_EQ(Load("Prefabs/Hero", CoreClass("GameObject")), WrapperOf(prefab->GetGameObjectPtr()));
    EXPECT_EQ(Load("Prefabs/Hero", CoreClass("DuviZaderadir")), nullptr);
}

TEST_F(ResourcesBindingsTest, LoadingAllTakesTheFolderAndItsSubfoldersOnly)
{
    TextAsset* one = MakeNote();
    TextAsset* deep = MakeNote();
    TextAsset* sibling = MakeNote();
    Transform* prefab = MakePlaced("Prop");
    resources.Add("Levels/One", one->GetInstanceID());
    resources.Add("levels/Two/Deep", deep->GetInstanceID());
    resources.Add("LevelsExtra/Three", sibling->GetInstanceID());
    resources.Add("Levels/Prop", prefab->GetGameObjectPtr()->GetInstanceID());
    EXPECT_EQ(LoadAll("Levels", CoreClass("TextAsset")), (std::vector<Object*>{one, deep}));
    EXPECT_EQ(LoadAll("", CoreClass("TextAsset")), (std::vector<Object*>{one, deep, sibling}));
    EXPECT_EQ(LoadAll("Levels", CoreClass("Transform")), std::vector<Object*>{prefab}) << "through the component";
}

TEST_F(ResourcesBindingsTest, AsynchronousLoadsAndUnloadsAreOperationsForScripts)
{
    NatrunObject* request = nullptr;
    NatrunObject* unload = nullptr;
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      request = InternalCall<ResourceLoadCall>("OxlenEngine.ResourcesAPIInternal::LoadAsyncInternal")(
                          ManagedString("Text\\Note"), TypeObjectOf(CoreClass("TextAsset")));
                      unload = InternalCall<ResourceUnloadCall>("OxlenEngine.Resources::UnloadUnusedAssets")();
                  }),
              "");
    EXPECT_EQ(operations.loadedPath, "Text/Note");
    EXPECT_EQ(operations.unloadFlags, "10");
    ASSERT_NE(request, nullptr);
    ASSERT_NE(unload, nullptr);
    EXPECT_EQ(scripting_object_get_class(ScriptingObjectPtr(request)), GetCoreScriptingClasses().resourceRequest);
    EXPECT_EQ(scripting_object_get_class(ScriptingObjectPtr(unload)), GetCoreScriptingClasses().asyncOperation);
    EXPECT_EQ(g_LiveResourceOperations, 2);
    for (NatrunObject* managed : {request, unload})
        ReleaseAsyncOperationFromScripts(
            static_cast<AsyncOperation*>(Marshalling::IntPtrObjectPointer(ScriptingObjectPtr(managed))));
    EXPECT_EQ(g_LiveResourceOperations, 0);
}

TEST_F(ResourcesBindingsTest, EveryObjectOfATypeIsFoundSortedById)
{
    TextAsset* first = MakeNote();
    TextAsset* second = MakeNote();
    ScriptingBackendNativeArrayPtrOpaque* found = nullptr;
    using FindAllCall = ScriptingBackendNativeArrayPtrOpaque*(ScriptingBackendNativeObjectPtrOpaque*);
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      found = InternalCall<FindAllCall>("OxlenEngine.ResourcesAPIInternal::FindObjectsOfTypeAll")(
                          TypeObjectOf(CoreClass("TextAsset")));
                  }),
              "");
    ASSERT_EQ(scripting_array_length_safe(ScriptingArrayPtr(found)), 2u);
    EXPECT_EQ(Scripting::GetScriptingArrayObjectElementNoRefImpl(ScriptingArrayPtr(found), 0).GetBackendPointer(),
              WrapperOf(first->GetInstanceID() < second->GetInstanceID() ? first : second));
}
} // namespace

namespace
{
using BuiltinResourceCall = ScriptingBackendNativeObjectPtrOpaque*(ScriptingBackendNativeObjectPtrOpaque*,
                                                                   ScriptingBackendNativeStringPtrOpaque*);
using UnloadAssetCall = void(ScriptingBackendNativeObjectPtrOpaque*);
using IDToObjectCall = ScriptingBackendNativeObjectPtrOpaque*(int);
using IDsToListCall = void(ScriptingBackendNativeArrayPtrOpaque*, int, ScriptingBackendNativeObjectPtrOpaque*);
using IDsToValidCall = void(ScriptingBackendNativeArrayPtrOpaque*, int, ScriptingBackendNativeArrayPtrOpaque*);

class ResourcesByIDTest : public ResourcesBindingsTest
{
protected:
    static NatrunObject* IDArray(std::initializer_list<int32_t> ids)
    {
        ScriptingArrayPtr array = scripting_array_new(GetCommonScriptingClasses().int32, sizeof(int32_t), ids.size());
        int32_t* elements = static_cast<int32_t*>(scripting_array_element_ptr(array, 0, sizeof(int32_t)));
        for (const int32_t id : ids)
            *elements++ = id;
        return array.GetBackendPointer();
    }
    static ScriptingArrayPtr ValidArray(size_t length)
    {
        ScriptingArrayPtr array = scripting_array_new(GetCommonScriptingClasses().boolean, sizeof(bool), length);
        for (size_t i = 0; i < length; ++i)
            *static_cast<bool*>(scripting_array_element_ptr(array, int(i), sizeof(bool))) = true;
        return array;
    }
    static std::vector<bool> Values(ScriptingArrayPtr array)
    {
        std::vector<bool> values;
        for (uint32_t i = 0; i < scripting_array_length_safe(array); ++i)
            values.push_back(*static_cast<bool*>(scripting_array_element_ptr(array, int(i), sizeof(bool))));
        return values;
    }
    // A List<Object> whose item array holds `capacity` entries, all the filler, of which `size` count.
    ScriptingObjectPtr ObjectList(uint32_t capacity, int32_t size, NatrunObject* filler)
    {
        ScriptingClassPtr object = CoreClass("Object");
        ScriptingObjectPtr list = scripting_object_new(
            natrunbuild_class_inflate(CorlibClass("System.Collections.Generic", "List`1"), 1, &object));
        ScriptingArrayPtr items = scripting_array_new(object, sizeof(void*), capacity);
        for (uint32_t i = 0; i < capacity; ++i)
            Scripting::SetScriptingArrayObjectElementImpl(items, int(i), ScriptingObjectPtr(filler));
        ManagedListLayoutOf(list).items = ScriptingObjectPtr(items.GetBackendPointer());
        ManagedListLayoutOf(list).size = size;
        return list;
    }
    static std::vector<NatrunObject*> Items(ScriptingObjectPtr list)
    {
        ScriptingArrayPtr items(ManagedListLayoutOf(list).items.GetBackendPointer());
        std::vector<NatrunObject*> elements;
        for (uint32_t i = 0; i < scripting_array_length_safe(items); ++i)
            elements.push_back(Scripting::GetScriptingArrayObjectElementNoRefImpl(items, int(i)).GetBackendPointer());
        return elements;
    }
    static std::string ToList(NatrunObject* ids, int count, ScriptingObjectPtr list)
    {
        return RunScript(
            [&]
            {
                InternalCall<IDsToListCall>("OxlenEngine.Resources::InstanceIDToObjectList")(ids, count,
                                                                                             list.GetBackendPointer());
            });
    }
    static std::string ToValid(NatrunObject* ids, int count, ScriptingArrayPtr valid)
    {
        return RunScript(
            [&]
            {
                InternalCall<IDsToValidCall>("OxlenEngine.Resources::InstanceIDsToValidArray_Internal")(
                    ids, count, valid.GetBackendPointer());
            });
    }
};

TEST_F(ResourcesByIDTest, ObjectsAreFoundByIdAndListedIntoTheScriptsList)
{
    TextAsset* note = MakeNote();
    TextAsset* other = MakeNote();
    const int32_t id = note->GetInstanceID();
    NatrunObject* found = nullptr;
    NatrunObject* none = nullptr;
    NatrunObject* missing = nullptr;
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      auto call = InternalCall<IDToObjectCall>("OxlenEngine.Resources::InstanceIDToObject");
                      found = call(id);
                      none = call(0);
                      missing = call(987654);
                  }),
              "");
    EXPECT_EQ(found, WrapperOf(note));
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(missing, nullptr);

    // Too small: a new item array of the new count.
    ScriptingObjectPtr small = ObjectList(1, 1, WrapperOf(other));
    EXPECT_EQ(ToList(IDArray({id, 0, other->GetInstanceID()}), 3, small), "");
    EXPECT_EQ(Items(small), (std::vector<NatrunObject*>{WrapperOf(note), nullptr, WrapperOf(other)}));
    EXPECT_EQ(ManagedListLayoutOf(small).size, 3);
    EXPECT_EQ(ManagedListLayoutOf(small).version, 1);

    // Large enough: the slots past the new count are cleared; ids past the count are not read.
    ScriptingObjectPtr large = ObjectList(4, 3, WrapperOf(other));
    EXPECT_EQ(ToList(IDArray({id, 987654}), 1, large), "");
    EXPECT_EQ(Items(large), (std::vector<NatrunObject*>{WrapperOf(note), nullptr, nullptr, WrapperOf(other)}));
    EXPECT_EQ(ManagedListLayoutOf(large).size, 1);
    EXPECT_EQ(ManagedListLayoutOf(large).version, 1);
    EXPECT_EQ(ToList(nullptr, 0, large), "") << "no ids empties the list";
    EXPECT_EQ(ManagedListLayoutOf(large).size, 0);
    EXPECT_EQ(ManagedListLayoutOf(large).version, 2);

    ScriptingArrayPtr valid = ValidArray(4);
    EXPECT_EQ(ToValid(IDArray({id, 0, 987654, other->GetInstanceID()}), 4, valid), "");
    EXPECT_EQ(Values(valid), (std::vector<bool>{true, false, false, true}));
    for (const int count : {0, -3})
    {
        ScriptingArrayPtr untouched = ValidArray(2);
        EXPECT_EQ(ToValid(IDArray({0, 0}), count, untouched), "");
        EXPECT_EQ(Values(untouched), (std::vector<bool>{true, true})) << "nothing written for " << count;
        EXPECT_EQ(ToValid(nullptr, count, ScriptingArrayPtr()), "");
    }
}

TEST_F(ResourcesByIDTest, CountsBeyondTheScriptsArraysAreRefused)
{
    TextAsset* note = MakeNote();
    NatrunObject* filler = WrapperOf(note);
    struct Case
    {
        const char* what;
        std::function<std::string()> call;
        const char* raised;
    };
    ScriptingObjectPtr list = ObjectList(2, 2, filler);
    const Case cases[] = {
        {"list ids",
         [&] {
             return ToList(IDArray({1, 2}), 3, list);
         },
         "System.ArgumentException: instanceCount"},
        {"list without ids", [&] { return ToList(nullptr, 1, list); }, "System.ArgumentNullException"},
        {"no list", [&] { return ToList(IDArray({1}), 1, ScriptingObjectPtr()); }, "System.ArgumentNullException"},
        {"valid ids",
         [&] {
             return ToValid(IDArray({1, 2}), 3, ValidArray(3));
         },
         "System.ArgumentException: instanceCount"},
        {"valid results",
         [&] {
             return ToValid(IDArray({1, 2, 3}), 3, ValidArray(2));
         },
         "System.ArgumentException: instanceCount"},
        {"valid without results", [&] { return ToValid(IDArray({1}), 1, ScriptingArrayPtr()); },
         "System.ArgumentNullException"},
    };
    for (const Case& test : cases)
    {
        const std::string raised = test.call();
        EXPECT_EQ(raised.rfind(test.raised, 0), 0u) << test.what << ": " << raised;
    }
    EXPECT_EQ(Items(list), (std::vector<NatrunObject*>{filler, filler})) << "a refused list is left as it was";
    EXPECT_EQ(ManagedListLayoutOf(list).version, 0);
}

TEST_F(ResourcesByIDTest, BuiltinResourcesCheckTheirArguments)
{
    struct Case
    {
        ScriptingClassPtr klass;
        const char* path;
        const char* raised;
    };
    const Case cases[] = {
        {nullptr, "Soft.psd", "System.ArgumentNullException"},
        {CoreClass("TextAsset"), "", "System.ArgumentException: Invalid path"},
        {CoreClass("TextAsset"), nullptr, "System.ArgumentException: Invalid path"},
    };
    for (const Case& test : cases)
    {
        const std::string raised = RunScript(
            [&]
            {
                InternalCall<BuiltinResourceCall>("OxlenEngine.Resources::GetBuiltinResource")(
                    test.klass != nullptr ? TypeObjectOf(test.klass) : nullptr,
                    test.path != nullptr ? ManagedString(test.path) : nullptr);
            });
        EXPECT_EQ(raised.rfind(test.raised, 0), 0u) << raised;
    }
}

TEST_F(ResourcesByIDTest, UnloadingNothingDoesNothing)
{
    TextAsset* note = MakeNote();
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      InternalCall<UnloadAssetCall>("OxlenEngine.ResourcesAPIInternal::UnloadAsset")(nullptr);
                      InternalCall<UnloadAssetCall>("OxlenEngine.Resources::UnloadAssetImplResourceManager")(nullptr);
                  }),
              "");
    EXPECT_EQ(Object::IDToPointer(note->GetInstanceID()), note);
}

TEST_F(ResourcesByIDTest, EveryCallIsRefusedOffTheMainThread)
{
    NatrunObject* ids = IDArray({0});
    ScriptingObjectPtr list = ObjectList(1, 0, nullptr);
    ScriptingArrayPtr valid = ValidArray(1);
    NatrunObject* type = TypeObjectOf(CoreClass("TextAsset"));
    const CallFamily calls = {
        {"Load", [&](NatrunObject*)
         { InternalCall<ResourceLoadCall>("OxlenEngine.ResourcesAPIInternal::Load")(ManagedString("a"), type); }},
        {"LoadAll", [&](NatrunObject*)
         { InternalCall<ResourceLoadAllCall>("OxlenEngine.ResourcesAPIInternal::LoadAll")(ManagedString("a"), type); }},
        {"LoadAsyncInternal",
         [&](NatrunObject*) {
             InternalCall<ResourceLoadCall>("OxlenEngine.ResourcesAPIInternal::LoadAsyncInternal")(ManagedString("a"),
                                                                                                   type);
         }},
        {"FindObjectsOfTypeAll",
         [&](NatrunObject*)
         {
             using FindAllCall = ScriptingBackendNativeArrayPtrOpaque*(ScriptingBackendNativeObjectPtrOpaque*);
             InternalCall<FindAllCall>("OxlenEngine.ResourcesAPIInternal::FindObjectsOfTypeAll")(type);
         }},
        {"UnloadAsset", [&](NatrunObject*)
         { InternalCall<UnloadAssetCall>("OxlenEngine.ResourcesAPIInternal::UnloadAsset")(nullptr); }},
        {"UnloadAssetImplResourceManager", [&](NatrunObject*)
         { InternalCall<UnloadAssetCall>("OxlenEngine.Resources::UnloadAssetImplResourceManager")(nullptr); }},
        {"UnloadUnusedAssets",
         [&](NatrunObject*) { InternalCall<ResourceUnloadCall>("OxlenEngine.Resources::UnloadUnusedAssets")(); }},
        {"GetBuiltinResource",
         [&](NatrunObject*) {
             InternalCall<BuiltinResourceCall>("OxlenEngine.Resources::GetBuiltinResource")(type,
                                                                                            ManagedString("Soft.psd"));
         }},
        {"InstanceIDToObject",
         [&](NatrunObject*) { InternalCall<IDToObjectCall>("OxlenEngine.Resources::InstanceIDToObject")(1); }},
        {"InstanceIDToObjectList",
         [&](NatrunObject*) {
             InternalCall<IDsToListCall>("OxlenEngine.Resources::InstanceIDToObjectList")(ids, 1,
                                                                                          list.GetBackendPointer());
         }},
        {"InstanceIDsToValidArray_Internal",
         [&](NatrunObject*)
         {
             InternalCall<IDsToValidCall>("OxlenEngine.Resources::InstanceIDsToValidArray_Internal")(
                 ids, 1, valid.GetBackendPointer());
         }},
    };
    ExpectEachRefusedOffTheMainThread(calls, nullptr);
    EXPECT_TRUE(operations.loadedPath.empty());
    EXPECT_EQ(ManagedListLayoutOf(list).version, 0);
}
} // namespace
