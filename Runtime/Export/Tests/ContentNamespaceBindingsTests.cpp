// Content namespaces as scripts see them through the internal calls of ContentNamespace: ids from 1
// that are never reused, exact names, the array of all ids and the main-thread guard.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Export/Tests/ExportTestSupport.h"
#include "Runtime/Misc/ContentNamespace.h"

namespace
{
struct NamespaceValue
{
    uint64_t id;
};

template <typename Function>
Function* NamespaceCall(const char* member)
{
    return InternalCall<Function>((std::string("Oxlen.Content.ContentNamespace::") + member).c_str());
}

class ContentNamespaceBindingsTest : public ExportBindingsTest
{
protected:
    static uint64_t GetOrCreate(const char* name)
    {
        NamespaceValue value{0};
        EXPECT_EQ(RunScript([&] {
                      NamespaceCall<void(NatrunString*, NamespaceValue&)>("GetOrCreate_Injected")(ManagedString(name),
                                                                                                   value);
                  }),
                  "");
        return value.id;
    }
    static bool IsValid(uint64_t id)
    {
        unsigned char valid = 0;
        RunScript([&]
                  { valid = NamespaceCall<unsigned char(const NamespaceValue&)>("IsNamespaceHandleValid_Injected")({id}); });
        return valid != 0;
    }
    static void Remove(uint64_t id)
    {
        RunScript([&] { NamespaceCall<void(const NamespaceValue&)>("RemoveNamespace_Injected")({id}); });
    }
    static std::string NameOf(uint64_t id)
    {
        NatrunString* name = nullptr;
        RunScript([&] { name = NamespaceCall<NatrunString*(const NamespaceValue&)>("GetNamespaceName_Injected")({id}); });
        return TextOf(name);
    }
    static std::vector<uint64_t> All()
    {
        NatrunObject* array = nullptr;
        RunScript([&] { array = NamespaceCall<NatrunObject*()>("GetAll")(); });
        const ScriptingArrayPtr ids(array);
        std::vector<uint64_t> result;
        for (uint32_t i = 0; i < scripting_array_length_safe(ids); ++i)
            result.push_back(static_cast<const NamespaceValue*>(scripting_array_element_ptr(ids, int(i), 8))->id);
        std::sort(result.begin(), result.end());
        return result;
    }
};

TEST_F(ContentNamespaceBindingsTest, IdsCountFromOneAndAreNeverReused)
{
    EXPECT_EQ(All(), std::vector<uint64_t>{});
    EXPECT_FALSE(IsValid(0));
    const struct
    {
        const char* name;
        uint64_t id;
    } creations[] = {{"Pack", 1}, {"Pack", 1}, {"pack", 2}, {"", 3}};
    for (const auto& c : creations)
        EXPECT_EQ(GetOrCreate(c.name), c.id) << c.name;
    EXPECT_EQ(NameOf(2), "pack");
    EXPECT_EQ(All(), (std::vector<uint64_t>{1, 2, 3}));

    Remove(99);
    EXPECT_EQ(All(), (std::vector<uint64_t>{1, 2, 3}));
    Remove(1);
    EXPECT_FALSE(IsValid(1));
    // An unknown id has no name and is not added by asking.
    EXPECT_EQ(NameOf(1), "");
    EXPECT_FALSE(IsValid(1));
    EXPECT_EQ(GetOrCreate("Pack"), 4u);
    EXPECT_EQ(All(), (std::vector<uint64_t>{2, 3, 4}));
}

TEST_F(ContentNamespaceBindingsTest, EveryCallIsRefusedOffTheMainThread)
{
    const CallFamily calls = {
        {"GetAll", [](NatrunObject*) { NamespaceCall<NatrunObject*()>("GetAll")(); }},
        {"GetOrCreate_Injected",
         [](NatrunObject*)
         {
             NamespaceValue value{0};
             NamespaceCall<void(NatrunString*, NamespaceValue&)>("GetOrCreate_Injected")(ManagedString("a"), value);
         }},
        {"RemoveNamespace_Injected",
         [](NatrunObject*) { NamespaceCall<void(const NamespaceValue&)>("RemoveNamespace_Injected")({1}); }},
        {"GetNamespaceName_Injected",
         [](NatrunObject*)
         { NamespaceCall<NatrunString*(const NamespaceValue&)>("GetNamespaceName_Injected")({1}); }},
        {"IsNamespaceHandleValid_Injected",
         [](NatrunObject*)
         { NamespaceCall<unsigned char(const NamespaceValue&)>("IsNamespaceHandleValid_Injected")({1}); }},
    };
    ExpectEachRefusedOffTheMainThread(calls, nullptr);
    EXPECT_EQ(All(), std::vector<uint64_t>{});
}
} // namespace
