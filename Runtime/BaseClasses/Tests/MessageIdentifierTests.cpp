#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/TypeContainer.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
typedef MessageIdentifier Message;

const Message kIdentifierZeta("TestZeta");
const Message kIdentifierAlpha("TestAlpha", Message::kMessageToScripts);
const Message kIdentifierOptimizedB("TestOptimizedB", Message::kMessageToScripts | Message::kMessageOptimized);
const Message kIdentifierOptimizedA("TestOptimizedA",
                                    Message::kMessageToScripts | Message::kMessageOnlyWhenEnabled |
                                        Message::kMessageOptimized,
                                    TypeOf<int>());

bool IsOptimized(const Message* message)
{
    return (message->options & Message::kMessageOptimized) != 0;
}

// The registry of one start-up run, with whatever declarations exist while it runs.
class MessageRegistryRun
{
public:
    MessageRegistryRun() { RegisterRuntimeInitializeAndCleanup::ExecuteInitializations(); }
    ~MessageRegistryRun() { RegisterRuntimeInitializeAndCleanup::ExecuteCleanup(); }
};

TEST(MessageIdentifier, IdsAreDenseWithOptimizedMessagesFirstAndNamesAscending)
{
    MessageRegistryRun run;
    Message::CheckIntegrity();
    const dynamic_array<const Message*>& messages = Message::GetRegisteredMessages();
    int optimized = 0;
    for (size_t i = 0; i < messages.size(); ++i)
    {
        EXPECT_EQ(messages[i]->messageID, int32_t(i));
        optimized += IsOptimized(messages[i]) ? 1 : 0;
        if (i == 0)
            continue;
        const Message* previous = messages[i - 1];
        EXPECT_FALSE(!IsOptimized(previous) && IsOptimized(messages[i])) << messages[i]->messageName;
        if (IsOptimized(previous) == IsOptimized(messages[i]))
        {
            EXPECT_LT(strcmp(previous->messageName, messages[i]->messageName), 0) << messages[i]->messageName;
        }
    }
    EXPECT_EQ(Message::GetOptimizedMessageCount(), optimized);
    EXPECT_LT(kIdentifierOptimizedA.messageID, kIdentifierOptimizedB.messageID);
    EXPECT_LT(kIdentifierOptimizedB.messageID, optimized);
    EXPECT_LT(kIdentifierAlpha.messageID, kIdentifierZeta.messageID);
    EXPECT_GE(kIdentifierAlpha.messageID, optimized);
}

TEST(MessageIdentifier, ConflictingDeclarationsAreReportedForTheSecondOne)
{
    const std::string definitions = "There are conflicting definitions of the message: TestConflict. The parameter "
                                    "of one message has to be the same across all definitions of that message.";
    const std::string options = "There are conflicting options of the message: TestConflict";
    struct Row
    {
        Message::Options secondOptions;
        const Oxlen::Type* secondParameter;
        const char* secondScriptClass;
        std::string expected;
    };
    const Row rows[] = {
        {Message::kNoOptions, TypeOf<float>(), nullptr, definitions},
        {Message::kNoOptions, TypeOf<int>(), "TestFlags", definitions},
        {Message::kMessageToScripts, TypeOf<int>(), nullptr, options},
        {Message::kNoOptions, TypeOf<int>(), nullptr, ""},
    };
    for (const Row& row : rows)
    {
        const Message first("TestConflict", Message::kNoOptions, TypeOf<int>());
        const Message second("TestConflict", row.secondOptions, row.secondParameter, row.secondScriptClass);
        MessageRegistryRun run;
        LogCapture log;
        if (!row.expected.empty())
            log.Expect(LogType_Error, row.expected);
        Message::CheckIntegrity();
        EXPECT_EQ(log.Count(LogType_Error), row.expected.empty() ? 0u : 1u) << row.expected;
        // Both stay registered.
        EXPECT_GE(first.messageID, 0);
        EXPECT_GE(second.messageID, 0);
    }
}
} // namespace
