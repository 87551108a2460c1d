#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectDestruction.h"
#include "Runtime/BaseClasses/Tests/BaseClassesTestSupport.h"
#include "Runtime/Testing/LogCapture.h"

struct TestUnnumberedType;

namespace
{
const MessageIdentifier kHandlerPlain("TestHandlerPlain");
const MessageIdentifier kHandlerOther("TestHandlerOther");
const MessageIdentifier kHandlerWithInt("TestHandlerWithInt", MessageIdentifier::kNoOptions, TypeOf<int>());
const MessageIdentifier kHandlerToScripts("TestHandlerToScripts", MessageIdentifier::kMessageToScripts);
const MessageIdentifier kHandlerToScriptsUnhandled("TestHandlerToScriptsUnhandled",
                                                   MessageIdentifier::kMessageToScripts);

std::vector<std::string> g_Deliveries;

template <const char* Name>
void Deliver(void* receiver, int messageID, MessageData& data)
{
    const MessageIdentifier* message = MessageHandler::Get().MessageIDToMessageIdentifier(messageID);
    g_Deliveries.push_back(std::string(Name) + " " + message->messageName + " " +
                           static_cast<Object*>(receiver)->GetType()->className);
}

constexpr char kBase[] = "base";
constexpr char kShape[] = "shape";
constexpr char kHost[] = "host";

void DeliverInt(void*, int, MessageData& data)
{
    g_Deliveries.push_back("int " + std::to_string(data.GetData<int>()));
}

bool HostHandles(void*, int messageID, MessageData&)
{
    return messageID == kHandlerToScripts.messageID;
}

// Messages are checked and numbered; the tests register callbacks and resolve them.
class MessageHandlerTest : public BaseClassesTest
{
protected:
    void SetUp() override
    {
        BaseClassesTest::SetUp();
        MessageHandler::Get().Initialize(TypeOf<Object>());
        g_Deliveries.clear();
    }
    void TearDown() override
    {
        MessageHandler::Get().Cleanup();
        BaseClassesTest::TearDown();
    }

    // Sends the message to a new object of each type and returns what was delivered.
    static std::vector<std::string> SendToEach(const MessageIdentifier& message,
                                               std::initializer_list<const Oxlen::Type*> types)
    {
        g_Deliveries.clear();
        for (const Oxlen::Type* type : types)
        {
            Object* object = Make(type);
            MessageData data;
            SendMessageDirect(*object, message, data);
            DestroySingleObject(object);
        }
        return g_Deliveries;
    }
};

TEST_F(MessageHandlerTest, ClassesInheritTheirBasesCallbacksAndTheNearestWins)
{
    MessageHandler& handler = MessageHandler::Get();
    handler.RegisterMessageCallback(TypeOf<TestAbstractBase>(), kHandlerPlain, &Deliver<kBase>, nullptr);
    handler.RegisterMessageCallback(TypeOf<TestAbstractBase>(), kHandlerOther, &Deliver<kBase>, nullptr);
    handler.RegisterMessageCallback(TypeOf<TestShape>(), kHandlerPlain, &Deliver<kShape>, nullptr);
    handler.ResolveCallbacks();

    const auto all = {TypeOf<TestBox>(), TypeOf<TestShape>(), TypeOf<TestCircle>(), TypeOf<TestStandalone>()};
    EXPECT_EQ(SendToEach(kHandlerPlain, all),
              (std::vector<std::string>{"base TestHandlerPlain TestBox", "shape TestHandlerPlain TestShape",
                                        "shape TestHandlerPlain TestCircle"}));
    EXPECT_EQ(SendToEach(kHandlerOther, all),
              (std::vector<std::string>{"base TestHandlerOther TestBox", "base TestHandlerOther TestShape",
                                        "base TestHandlerOther TestCircle"}));
    EXPECT_FALSE(handler.HasMessageCallback(TypeOf<TestStandalone>()->typeIndex, kHandlerPlain));
    EXPECT_FALSE(handler.HasMessageCallback(TypeOf<int>()->typeIndex, kHandlerPlain)) << "no forwarder";
}

TEST_F(MessageHandlerTest, ACallbackExpectingAnotherParameterTypeIsReportedAndGetsNothing)
{
    MessageHandler& handler = MessageHandler::Get();
    handler.RegisterMessageCallback(TypeOf<TestBox>(), kHandlerWithInt, &DeliverInt, TypeOf<float>());
    handler.RegisterMessageCallback(TypeOf<TestStandalone>(), kHandlerPlain, &DeliverInt, TypeOf<int>());
    handler.RegisterMessageCallback(TypeOf<TestShape>(), kHandlerWithInt, &DeliverInt, TypeOf<int>());
    {
        LogCapture log;
        log.Expect(LogType_Error, "The message: TestHandlerWithInt in the class with type index: 2 uses a parameter "
                                  "type that is different from the message's parameter type: float != int.");
        log.Expect(LogType_Error, "The message: TestHandlerPlain in the class with type index: 5 uses a parameter "
                                  "type that is different from the message's parameter type: int != null.");
        handler.ResolveCallbacks();
        EXPECT_EQ(log.Count(LogType_Error), 2u);
    }
    EXPECT_FALSE(handler.HasMessageCallback(TypeOf<TestBox>()->typeIndex, kHandlerWithInt));
    EXPECT_FALSE(handler.HasMessageCallback(TypeOf<TestStandalone>()->typeIndex, kHandlerPlain));

    Object* shape = Make(TypeOf<TestShape>());
    MessageData data;
    data.SetData<int>(7, TypeOf<int>());
    SendMessageDirect(*shape, kHandlerWithInt, data);
    EXPECT_EQ(g_Deliveries, std::vector<std::string>{"int 7"});
    DestroySingleObject(shape);
}

TEST_F(MessageHandlerTest, AScriptHostGetsEveryScriptMessageButNoNativeOne)
{
    MessageHandler& handler = MessageHandler::Get();
    handler.RegisterAllMessagesCallback(TypeOf<TestStandalone>(), &Deliver<kHost>, &HostHandles);
    handler.ResolveCallbacks();

    const uint32_t host = TypeOf<TestStandalone>()->typeIndex;
    EXPECT_TRUE(handler.HasMessageCallback(host, kHandlerToScripts));
    EXPECT_TRUE(handler.HasMessageCallback(host, kHandlerToScriptsUnhandled));
    EXPECT_FALSE(handler.HasMessageCallback(host, kHandlerPlain));
    EXPECT_EQ(SendToEach(kHandlerToScripts, {TypeOf<TestStandalone>(), TypeOf<TestShape>()}),
              std::vector<std::string>{"host TestHandlerToScripts TestStandalone"});
    EXPECT_TRUE(SendToEach(kHandlerPlain, {TypeOf<TestStandalone>()}).empty());

    Object* standalone = Make(TypeOf<TestStandalone>());
    EXPECT_TRUE(handler.WillHandleMessage(standalone, host, kHandlerToScripts));
    EXPECT_FALSE(handler.WillHandleMessage(standalone, host, kHandlerToScriptsUnhandled)) << "the host says no";
    EXPECT_FALSE(handler.WillHandleMessage(standalone, host, kHandlerPlain));
    DestroySingleObject(standalone);
}

TEST_F(MessageHandlerTest, ACallbackOfAnUnnumberedTypeIsRefused)
{
    LogCapture log;
    log.Expect(LogType_Error, "A message callback of [UNREGISTERED] cannot be registered before the types are "
                              "numbered and the messages checked.");
    MessageHandler::Get().RegisterMessageCallback(TypeOf<TestUnnumberedType>(), kHandlerPlain, &DeliverInt, nullptr);
    MessageHandler::Get().ResolveCallbacks();
    EXPECT_EQ(log.Count(LogType_Error), 1u);
    EXPECT_TRUE(SendToEach(kHandlerPlain, {TypeOf<TestShape>()}).empty());
}
} // namespace
