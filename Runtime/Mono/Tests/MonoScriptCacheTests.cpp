#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Natrun/NatrunBuilder.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/Tests/ScriptTestsSupport.h"
#include "Runtime/PreloadManager/SaveAndLoadHelper.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingManager.h"

struct MonoObject;

namespace
{
// The messages whose handlers ScriptTests.dll declares.
constexpr MessageIdentifier::Options kToScripts = MessageIdentifier::kMessageToScripts;
const MessageIdentifier kCacheTestPlain("OnTestPlain", kToScripts);
const MessageIdentifier kCacheTestHidden("OnTestHidden");
const MessageIdentifier kCacheTestInt("OnTestInt", kToScripts, TypeOf<int>());
const MessageIdentifier kCacheTestRef("OnTestRef", kToScripts, TypeOf<int>());
const MessageIdentifier kCacheTestOut("OnTestOut", kToScripts, TypeOf<int>());
const MessageIdentifier kCacheTestIn("OnTestIn", kToScripts, TypeOf<int>());
const MessageIdentifier kCacheTestWrong("OnTestWrong", kToScripts, TypeOf<int>());
const MessageIdentifier kCacheTestComponent("OnTestComponent", kToScripts, TypeOf<Oxlen::Component>());
const MessageIdentifier kCacheTestAny("OnTestAny", kToScripts, TypeOf<MonoObject>());
// The scene loads send this one; the engine's declaration is the only one.
const MessageIdentifier& kCacheLevelWasLoaded = kLevelWasLoaded;

// The records the builds log, as the log callbacks see them.
struct BuildMessage
{
    std::string text;
    int32_t mode;
    int32_t instanceID;
    int32_t identifier;
    std::string file;
};

std::vector<BuildMessage> g_BuildMessages;

void RecordBuildMessage(const DebugStringToFileData& data, LogType, bool)
{
    g_BuildMessages.push_back({data.message, data.mode, data.instanceID, data.identifier, data.file});
}

class MonoScriptCacheTest : public ScriptTestsTest
{
protected:
    void SetUp() override
    {
        ScriptTestsTest::SetUp();
        g_BuildMessages.clear();
        GlobalCallbacks::Get().logCallback.Register(RecordBuildMessage);
        context = Make<TestComponent>();
    }
    void TearDown() override
    {
        GlobalCallbacks::Get().logCallback.Unregister(RecordBuildMessage);
        ScriptTestsTest::TearDown();
    }

    std::shared_ptr<MonoScriptCache> Build(const char* className, int executionOrder = 0)
    {
        return FindOrCreateMonoScriptCache(TestClass(className), context, executionOrder);
    }
    static ScriptingMethodPtr Method(const char* className, const char* name)
    {
        return scripting_class_get_method_from_name(TestClass(className), name, -1);
    }
    static size_t MessageEntry(const MessageIdentifier& message)
    {
        return kFixedScriptMethodCount + static_cast<size_t>(message.messageID);
    }
    static std::vector<std::string> Texts(const std::vector<BuildMessage>& messages)
    {
        std::vector<std::string> texts;
        for (const BuildMessage& message : messages)
            texts.push_back(message.text);
        return texts;
    }
    // Declares the errors a build is to log. Their mode word prints them as log messages.
    static void Expect(LogCapture& log, const std::vector<std::string>& texts)
    {
        for (const std::string& text : texts)
            log.Expect(LogType_Log, text);
    }
    // A build's errors: the script manager identifies them, the context gets them.
    void ExpectScriptErrors(const std::vector<std::string>& texts)
    {
        std::vector<std::string> found = Texts(g_BuildMessages);
        std::vector<std::string> wanted = texts;
        std::sort(found.begin(), found.end());
        std::sort(wanted.begin(), wanted.end());
        EXPECT_EQ(found, wanted);
        for (const BuildMessage& message : g_BuildMessages)
        {
            EXPECT_EQ(message.mode, 0x804) << message.text;
            EXPECT_EQ(message.instanceID, context->GetInstanceID()) << message.text;
            EXPECT_EQ(message.identifier, manager->GetInstanceID()) << message.text;
            EXPECT_EQ(message.file, "./Runtime/Mono/MonoScriptCache.cpp") << message.text;
        }
        g_BuildMessages.clear();
    }

    Object* context = nullptr;
};

struct KindCase
{
    const char* className;
    MonoScriptType kind;
};

const KindCase kKindCases[] = {
    {nullptr, kMonoScriptNoClass},
    {"Abstract", kMonoScriptAbstractClass},
    {"Generic`1", kMonoScriptGenericClass},
    {"Unrelated", kMonoScriptWrongBase},
    {"PlainComponent", kMonoScriptWrongBase},
    {"Plain", kMonoScriptBehaviourClass},
    {"Asset", kMonoScriptScriptableClass},
    {"LeafComponent", kMonoScriptComponentClass},
};

TEST_F(MonoScriptCacheTest, ScriptKindsGetATableAndOneSharedCacheTheOthersNeither)
{
    const size_t tableSize = kFixedScriptMethodCount + MessageIdentifier::GetRegisteredMessages().size();
    for (const KindCase& entry : kKindCases)
    {
        SCOPED_TRACE(entry.className != nullptr ? entry.className : "no class");
        ScriptingClassPtr klass = entry.className != nullptr ? TestClass(entry.className) : nullptr;
        ASSERT_TRUE(entry.className == nullptr || klass != nullptr);
        std::shared_ptr<MonoScriptCache> first = FindOrCreateMonoScriptCache(klass, context, 0);
        std::shared_ptr<MonoScriptCache> second = FindOrCreateMonoScriptCache(klass, context, 0);
        EXPECT_EQ(first->scriptType, entry.kind);
        EXPECT_EQ(first->scriptClass, klass);
        EXPECT_EQ(first->classKey, static_cast<int64_t>(~reinterpret_cast<uintptr_t>(klass)));
        const bool script = entry.kind >= 0;
        EXPECT_EQ(first->methods.size(), script ? tableSize : 0u);
        EXPECT_EQ(first == second, script);
        EXPECT_EQ(manager->GetMonoScriptCache(first->classKey).lock() == first, script);
    }
    EXPECT_TRUE(g_BuildMessages.empty());

    // An instantiated generic class is refused as its definition is.
    NatrunClass* argument = CorlibClass("System", "Int32");
    ScriptingClassPtr inflated = natrunbuild_class_inflate(TestClass("Generic`1"), 1, &argument);
    EXPECT_EQ(FindOrCreateMonoScriptCache(inflated, context, 0)->scriptType, kMonoScriptGenericClass);
}

TEST_F(MonoScriptCacheTest, PlainScriptMethodsFillTheirEntriesAndStartBoth)
{
    std::shared_ptr<MonoScriptCache> cache = Build("Plain");
    const std::vector<std::pair<int, const char*>> filled = {
        {kScriptMethodUpdate, "Update"}, {kScriptMethodLateUpdate, "LateUpdate"}, {kScriptMethodAwake, "Awake"},
        {kScriptMethodStart, "Start"},   {kScriptMethodStartCoroutine, "Start"},  {kScriptMethodDestroy, "OnDestroy"}};
    for (int index = 0; index < static_cast<int>(cache->methods.size()); ++index)
    {
        auto found =
            std::find_if(filled.begin(), filled.end(), [&](const auto& entry) { return entry.first == index; });
        EXPECT_EQ(cache->methods[index], found != filled.end() ? Method("Plain", found->second) : nullptr)
            << "entry " << index;
    }
    // The static FixedUpdate is not a script method, silently.
    EXPECT_TRUE(g_BuildMessages.empty());
}

TEST_F(MonoScriptCacheTest, CoroutinesAreKeptOnlyWhereTheyCanRun)
{
    std::shared_ptr<MonoScriptCache> start = Build("CoroutineStart");
    EXPECT_EQ(start->methods[kScriptMethodStart], nullptr);
    EXPECT_EQ(start->methods[kScriptMethodStartCoroutine], Method("CoroutineStart", "Start"));
    EXPECT_TRUE(g_BuildMessages.empty());

    const std::vector<std::string> errors = {"Script error (CoroutineUpdate): Update() can not be a coroutine."};
    LogCapture log;
    Expect(log, errors);
    std::shared_ptr<MonoScriptCache> update = Build("CoroutineUpdate");
    EXPECT_EQ(update->methods[kScriptMethodUpdate], nullptr);
    ExpectScriptErrors(errors);

    const CommonScriptingClasses& classes = GetCommonScriptingClasses();
    EXPECT_TRUE(IsCoroutine(Method("CoroutineStart", "Start"), classes));
    EXPECT_FALSE(IsCoroutine(Method("Plain", "Start"), classes));
    EXPECT_FALSE(IsCoroutine(Method("Probe", "TakeRecord"), classes));
}

TEST_F(MonoScriptCacheTest, ADerivedMethodWithParametersHidesTheBaseMethod)
{
    const std::vector<std::string> errors = {"Script error (Derived): Update() can not take parameters."};
    LogCapture log;
    Expect(log, errors);
    std::shared_ptr<MonoScriptCache> cache = Build("Derived");
    EXPECT_EQ(cache->methods[kScriptMethodUpdate], nullptr);
    EXPECT_EQ(cache->methods[kScriptMethodLateUpdate], Method("Plain", "LateUpdate"));
    ExpectScriptErrors(errors);
}

TEST_F(MonoScriptCacheTest, RenderImageAndAudioFilterMethodsAreCheckedByTheirValidators)
{
    struct Case
    {
        const char* className;
        int index;
        bool kept;
        const char* error;
    };
    const Case cases[] = {
        {"RenderImageKept", kScriptMethodRenderImage, true, nullptr},
        {"RenderImageBases", kScriptMethodRenderImage, true, nullptr},
        {"RenderImageOne", kScriptMethodRenderImage, false,
         "Script error (RenderImageOne): OnRenderImage.\nThe function must have exactly 2 parameters.\nThe function "
         "will be ignored."},
        {"RenderImageWrong", kScriptMethodRenderImage, false,
         "Script error(RenderImageWrong): OnRenderImage.\nThe function parameters have to be of type: RenderTexture "
         "and RenderTexture.\nThe function will be ignored."},
        {"AudioFilter", kScriptMethodAudioFilterRead, true, nullptr},
    };
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(entry.className);
        const std::vector<std::string> errors =
            entry.error != nullptr ? std::vector<std::string>{entry.error} : std::vector<std::string>{};
        LogCapture log;
        Expect(log, errors);
        std::shared_ptr<MonoScriptCache> cache = Build(entry.className);
        const char* name = entry.index == kScriptMethodRenderImage ? "OnRenderImage" : "OnAudioFilterRead";
        EXPECT_EQ(cache->methods[entry.index], entry.kept ? Method(entry.className, name) : nullptr);
        ExpectScriptErrors(errors);
    }
}

TEST_F(MonoScriptCacheTest, ParameterChecksNameEveryExpectedClass)
{
    const std::vector<std::string> errors = {
        "Script error (RenderImageWrong): OnRenderImage.\nThe function must have exactly 3 parameters.\nThe function "
        "will be ignored.",
        "Script error (RenderImageWrong): OnRenderImage.\nThe function must have exactly 4 parameters.\nThe function "
        "will be ignored.",
        "Script error(RenderImageWrong): OnRenderImage.\nThe function parameters have to be of type: Int32 and Int32."
        "\nThe function will be ignored.",
    };
    LogCapture log;
    Expect(log, errors);
    const CommonScriptingClasses& classes = GetCommonScriptingClasses();
    ScriptingMethodPtr wrong = Method("RenderImageWrong", "OnRenderImage");
    EXPECT_FALSE(Check3MethodParameters(wrong, TestClass("RenderImageWrong"), classes.int32, classes.string,
                                        classes.floatSingle, context, *manager));
    EXPECT_FALSE(Check4MethodParameters(wrong, TestClass("RenderImageWrong"), classes.int32, classes.string,
                                        classes.floatSingle, classes.boolean, context, *manager));
    EXPECT_FALSE(
        Check2MethodParameters(wrong, TestClass("RenderImageWrong"), classes.int32, classes.int32, context, *manager));
    EXPECT_TRUE(CheckMethodParameters(Method("Plain", "Update"), TestClass("Plain"), nullptr, 0, context, *manager));
    ExpectScriptErrors(errors);
}

TEST_F(MonoScriptCacheTest, MessageHandlersAreCheckedAgainstTheirMessages)
{
    const char* ignored = "\nThe message will be ignored.";
    const std::vector<std::string> errors = {
        std::string("Script error: OnTestPlain\nThe message may not have any parameters.") + ignored,
        std::string("Script error: OnTestInt\nThe message must have 0 or 1 parameters.") + ignored,
        std::string("Script error: OnTestRef\nref keyword is not allowed in int parameter.") + ignored,
        std::string("Script error: OnTestOut\nout keyword is not allowed in int parameter.") + ignored,
        std::string("Script error: OnTestIn\nin keyword is not allowed in int parameter.") + ignored,
        std::string("Script error: OnTestComponent\nThis message parameter has to be of type: Component") + ignored,
        std::string("Script error: OnTestWrong\nThis message parameter has to be of type: int") + ignored,
    };
    LogCapture log;
    Expect(log, errors);
    std::shared_ptr<MonoScriptCache> kept = Build("MessagesKept");
    for (const MessageIdentifier* message :
         {&kCacheTestPlain, &kCacheTestInt, &kCacheTestComponent, &kCacheTestAny, &kCacheLevelWasLoaded})
        EXPECT_EQ(kept->methods[MessageEntry(*message)], Method("MessagesKept", message->messageName))
            << message->messageName;
    // Not delivered to scripts: no entry, whatever the class declares.
    EXPECT_EQ(kept->methods[MessageEntry(kCacheTestHidden)], nullptr);
    EXPECT_EQ(Build("MessagesKeptAsObject")->methods[MessageEntry(kCacheTestComponent)],
              Method("MessagesKeptAsObject", "OnTestComponent"));

    std::shared_ptr<MonoScriptCache> rejected = Build("MessagesRejected");
    for (const MessageIdentifier* message : {&kCacheTestPlain, &kCacheTestInt, &kCacheTestRef, &kCacheTestOut,
                                             &kCacheTestIn, &kCacheTestComponent, &kCacheTestWrong})
        EXPECT_EQ(rejected->methods[MessageEntry(*message)], nullptr) << message->messageName;

    // The deprecation warning first (the one build of MessagesKept), then the errors.
    ASSERT_FALSE(g_BuildMessages.empty());
    const BuildMessage warning = g_BuildMessages.front();
    EXPECT_EQ(warning.text, "OnLevelWasLoaded was found on MessagesKept\nThis message has been deprecated and will be "
                            "removed in a later version of Oxlen.\nAdd a delegate to SceneManager.sceneLoaded instead "
                            "to get notifications after scene loading has completed");
    EXPECT_EQ(warning.mode, 0x200);
    EXPECT_EQ(warning.identifier, 0);
    EXPECT_EQ(warning.instanceID, context->GetInstanceID());
    g_BuildMessages.erase(g_BuildMessages.begin());
    ExpectScriptErrors(errors);
}

TEST_F(MonoScriptCacheTest, TheDeprecatedMessageIsWarnedAboutAtEveryBuild)
{
    LogCapture log;
    for (int build = 0; build < 2; ++build)
        EXPECT_NE(Build("MessagesKept")->methods[MessageEntry(kCacheLevelWasLoaded)], nullptr);
    ASSERT_EQ(g_BuildMessages.size(), 2u);
    EXPECT_EQ(g_BuildMessages[0].text, g_BuildMessages[1].text);
    EXPECT_EQ(g_BuildMessages[1].mode, 0x200);
    EXPECT_EQ(log.Count(LogType_Warning), 2u);
}

TEST_F(MonoScriptCacheTest, TheExecutionOrderComesFromTheAttributeUnlessOneIsGiven)
{
    std::shared_ptr<MonoScriptCache> ordered = Build("Ordered");
    EXPECT_EQ(ordered->executionOrder, -5);
    EXPECT_EQ(Build("Ordered", 0), ordered);
    EXPECT_EQ(ordered->executionOrder, -5);
    EXPECT_EQ(Build("Ordered", 9), ordered);
    EXPECT_EQ(ordered->executionOrder, 9);
    ordered.reset();
    EXPECT_EQ(Build("Ordered", 7)->executionOrder, 7);
    EXPECT_EQ(Build("Plain")->executionOrder, 0);
}

ScriptingMethodPtr g_ValidatedMethod = nullptr;
ScriptingClassPtr g_ValidatedClass = nullptr;
Object* g_ValidatedContext = nullptr;

ScriptingMethodPtr RecordingValidator(ScriptingMethodPtr method, ScriptingClassPtr scriptClass, Object* context)
{
    g_ValidatedMethod = method;
    g_ValidatedClass = scriptClass;
    g_ValidatedContext = context;
    return method;
}

TEST_F(MonoScriptCacheTest, RegisteredEntriesAreFilledOnlyInCachesBuiltAfterTheRegistration)
{
    const int index = 20;
    std::shared_ptr<MonoScriptCache> before = Build("StateMachine");
    EXPECT_EQ(before->methods[index], nullptr);
    RegisterValidateMethodCallback(index, RecordingValidator, "OnStateEnter");
    EXPECT_EQ(before->methods[index], nullptr);
    // The live cache is the one asked for; only a new build sees the registration.
    before.reset();
    std::shared_ptr<MonoScriptCache> after = Build("StateMachine");
    RegisterValidateMethodCallback(index, nullptr, nullptr);
    EXPECT_EQ(after->methods[index], Method("StateMachine", "OnStateEnter"));
    EXPECT_EQ(g_ValidatedMethod, Method("StateMachine", "OnStateEnter"));
    EXPECT_EQ(g_ValidatedClass, TestClass("StateMachine"));
    EXPECT_EQ(g_ValidatedContext, context);
    for (int other = 21; other < kFixedScriptMethodCount; ++other)
        EXPECT_EQ(after->methods[other], nullptr);

    LogCapture log;
    log.Expect(LogType_Error, "No script method has the index 27.");
    RegisterValidateMethodCallback(kFixedScriptMethodCount, RecordingValidator, "OnStateExit");
}

std::vector<std::weak_ptr<MonoScriptCache>> g_CreatedCaches;
bool g_RegisteredWhenCreated = false;

void RecordCreatedCache(std::weak_ptr<MonoScriptCache> cache)
{
    std::shared_ptr<MonoScriptCache> created = cache.lock();
    created->stateMachineBehaviour = true;
    g_RegisteredWhenCreated = !GetScriptingManager()->GetMonoScriptCache(created->classKey).expired();
    g_CreatedCaches.push_back(cache);
}

TEST_F(MonoScriptCacheTest, TheCreationCallbacksSeeEveryScriptCacheBeforeItIsShared)
{
    g_CreatedCaches.clear();
    GlobalCallbacks::Get().createMonoScriptCache.Register(RecordCreatedCache);
    std::shared_ptr<MonoScriptCache> plain = Build("Plain");
    std::shared_ptr<MonoScriptCache> unrelated = Build("Unrelated");
    GlobalCallbacks::Get().createMonoScriptCache.Unregister(RecordCreatedCache);
    ASSERT_EQ(g_CreatedCaches.size(), 1u);
    EXPECT_EQ(g_CreatedCaches[0].lock(), plain);
    EXPECT_TRUE(plain->stateMachineBehaviour);
    EXPECT_FALSE(g_RegisteredWhenCreated);
}

TEST_F(MonoScriptCacheTest, TheLastReleaseFreesTheCacheAndDropsItsIndexEntry)
{
    const size_t before = GetMemoryManagerPtr()->GetAllocatedMemory(kMemMonoScriptCache);
    std::shared_ptr<MonoScriptCache> cache = Build("Plain");
    const int64_t key = cache->classKey;
    std::shared_ptr<MonoScriptCache> holder = cache;
    EXPECT_GT(GetMemoryManagerPtr()->GetAllocatedMemory(kMemMonoScriptCache), before);
    cache.reset();
    EXPECT_EQ(manager->GetMonoScriptCache(key).lock(), holder);
    holder.reset();
    // The index's weak reference would keep the control block: its memory is back as well.
    EXPECT_EQ(GetMemoryManagerPtr()->GetAllocatedMemory(kMemMonoScriptCache), before);
    EXPECT_TRUE(manager->GetMonoScriptCache(key).expired());
    EXPECT_NE(Build("Plain"), nullptr);
}
} // namespace
