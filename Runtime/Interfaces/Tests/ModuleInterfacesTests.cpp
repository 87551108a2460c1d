#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Interfaces/ModuleInterfaces.h"

namespace
{
template <typename Interface>
struct Implementation : Interface
{
};

template <>
struct Implementation<IAssetBundle> : IAssetBundle
{
    const char* GetAssetBundleRootPath() const override { return "archive:/"; }
};

template <>
struct Implementation<IDSPGraph> : IDSPGraph
{
    void* AllocateArray(size_t) override { return nullptr; }
    bool FreeArray(void*) override { return false; }
};

template <>
struct Implementation<IIMGUI> : IIMGUI
{
    void ClearDeveloperConsole() override {}
    bool IsDeveloperConsoleVisible() const override { return false; }
    void SetDeveloperConsoleVisible(bool) override {}
};

// How many of the plain slots hold an implementation.
int CountInstalled()
{
    int count = 0;
#define OXLEN_MODULE_INTERFACE(Class, Getter, Setter) count += Getter() != nullptr;
#define OXLEN_ABSENT_MODULE_INTERFACE(Class, Getter) count += Getter() != nullptr;
#include "Runtime/Interfaces/ModuleInterfaces.def"
#undef OXLEN_MODULE_INTERFACE
#undef OXLEN_ABSENT_MODULE_INTERFACE
    return count;
}

// Each slot is null until its module installs an implementation and null again once it clears it,
// and installing one slot leaves every other slot alone.
template <typename Interface>
void CheckSlot(const char* name, Interface* (*get)(), void (*set)(Interface*))
{
    SCOPED_TRACE(name);
    EXPECT_EQ(get(), nullptr);
    Implementation<Interface> implementation;
    set(&implementation);
    EXPECT_EQ(get(), &implementation);
    EXPECT_EQ(CountInstalled(), 1);
    set(nullptr);
    EXPECT_EQ(get(), nullptr);
}

TEST(ModuleInterfaces, EverySlotIsNullUntilInstalledAndAfterItIsCleared)
{
#define OXLEN_MODULE_INTERFACE(Class, Getter, Setter) CheckSlot<Class>(#Class, &Getter, &Setter);
#define OXLEN_ABSENT_MODULE_INTERFACE(Class, Getter) EXPECT_EQ(Getter(), nullptr) << #Class;
#include "Runtime/Interfaces/ModuleInterfaces.def"
#undef OXLEN_MODULE_INTERFACE
#undef OXLEN_ABSENT_MODULE_INTERFACE
}

class RecordingAnalytics : public IAnalytics
{
public:
    bool QueueEvent(const char* name, const char* text) override
    {
        events.push_back(std::string(name) + ": " + text);
        return accept;
    }
    bool GetUserOptOutStatus() const override { return optOut; }
    bool SetUserOptOutStatus(bool status) override
    {
        optOut = status;
        return optOut;
    }

    std::vector<std::string> events;
    bool accept = true;
    bool optOut = false;
};

TEST(ModuleInterfaces, AnalyticsHelpersAnswerFalseWithoutAnalytics)
{
    EXPECT_FALSE(OxlenEngine::Analytics::QueueEvent("session", "{}"));
    EXPECT_FALSE(OxlenEngine::Analytics::GetUserOptOutStatus());
    EXPECT_TRUE(OxlenEngine::Analytics::SetUserOptOutStatus(true));
    EXPECT_FALSE(OxlenEngine::Analytics::SetUserOptOutStatus(false));
    EXPECT_FALSE(OxlenEngine::Analytics::GetUserOptOutStatus()) << "nothing keeps a status without analytics";
}

TEST(ModuleInterfaces, AnalyticsHelpersForwardToTheInstalledAnalytics)
{
    RecordingAnalytics analytics;
    SetIAnalytics(&analytics);
    EXPECT_TRUE(OxlenEngine::Analytics::QueueEvent("session", "{\"a\":1}"));
    analytics.accept = false;
    EXPECT_FALSE(OxlenEngine::Analytics::QueueEvent("level", "done"));
    EXPECT_EQ(analytics.events, (std::vector<std::string>{"session: {\"a\":1}", "level: done"}));

    EXPECT_TRUE(OxlenEngine::Analytics::SetUserOptOutStatus(true));
    EXPECT_TRUE(analytics.optOut);
    EXPECT_TRUE(OxlenEngine::Analytics::GetUserOptOutStatus());

    SetIAnalytics(nullptr);
    EXPECT_FALSE(OxlenEngine::Analytics::GetUserOptOutStatus());
    EXPECT_FALSE(OxlenEngine::Analytics::QueueEvent("session", "{}"));
    EXPECT_EQ(analytics.events.size(), 2u);
}

TEST(ModuleInterfaces, VirtualTexturingIsOffWithoutPlayerSettingsAndManager)
{
    EXPECT_FALSE(IsVTEnabledInPlayerSettings());
    EXPECT_FALSE(IsVirtualTexturingEnabled());
}
} // namespace
