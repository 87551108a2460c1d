#include <vector>

#include "Runtime/Scripting/ICallString.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Scripting/Tests/NatrunTestSupport.h"

namespace
{
constexpr int kWatchedObjects = 1000;

__attribute__((noinline)) void WatchNewObjects(ScriptingClassPtr klass, std::vector<ScriptingGCHandle>& handles)
{
    for (int i = 0; i < kWatchedObjects; ++i)
    {
        ScriptingGCHandle handle;
        handle.AcquireWeak(scripting_object_new(klass));
        handles.push_back(handle);
    }
}

TEST_F(NatrunTest, AWeakHandleLosesItsCollectedTargetButStillNeedsReleasing)
{
    ScriptingClassPtr klass =
        natrunbuild_class_new(TestImage(), "Game", "Watched", nullptr, kNatrunTypeAttributePublic);
    std::vector<ScriptingGCHandle> handles;
    WatchNewObjects(klass, handles);
    scripting_gc_collect_unsafe(0);
    int lost = 0;
    for (const ScriptingGCHandle& handle : handles)
    {
        EXPECT_TRUE(handle.HasTarget());
        if (!handle.HasTargetInCurrentDomain())
        {
            ++lost;
            EXPECT_EQ(handle.Resolve(), nullptr);
            EXPECT_EQ(ScriptingGCHandle::ResolveBackendNativeGCHandle(
                          ScriptingGCHandle::ToScriptingBackendNativeGCHandle(handle)),
                      nullptr);
        }
    }
    EXPECT_GE(lost, kWatchedObjects * 8 / 10);
    for (ScriptingGCHandle& handle : handles)
        handle.ReleaseAndClear();
}

TEST_F(NatrunTest, AStrongHandleCachesAndKeepsItsTarget)
{
    ScriptingGCHandle handle;
    handle.AcquireStrong(ScriptingObjectPtr());
    EXPECT_FALSE(handle.HasTarget());
    handle.Release();
    handle.ReleaseAndClear();
    EXPECT_EQ(handle.GetWeakness(), GCHANDLE_INVALID);
    ScriptingObjectPtr object = scripting_object_new(CorlibClass("System", "Object"));
    handle.AcquireStrong(object);
    scripting_gc_collect_unsafe(0);
    EXPECT_EQ(handle.Resolve(), object);
    EXPECT_TRUE(handle.HasTargetInCurrentDomain());
    ScriptingGCHandle passedBack;
    passedBack.FromScriptingBackendNativeGCHandle(ScriptingGCHandle::ToScriptingBackendNativeGCHandle(handle));
    EXPECT_EQ(passedBack.Resolve(), object);
    passedBack.ReleaseAndClear();
    EXPECT_FALSE(handle.HasTargetInCurrentDomain());
}

TEST_F(NatrunTest, ICallStringsReadTheirUnits)
{
    const ICallString none{ScriptingStringPtr()};
    EXPECT_EQ(none.Utf16CodeUnits(), 0);
    EXPECT_STREQ(none.ToUTF8().c_str(), "");
    const ICallString text{scripting_string_new("h\xc3\xa9")};
    EXPECT_EQ(text.Utf16CodeUnits(), 2);
    EXPECT_EQ(text.GetRawCharBuffer()[1], 0xe9);
    EXPECT_STREQ(text.ToUTF8().c_str(), "h\xc3\xa9");
    EXPECT_EQ(text.str.ToScriptingObject().ToScriptingString(), text.str);
}
} // namespace
