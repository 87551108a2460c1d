#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "Runtime/Utilities/CommonString.h"
#include "Runtime/Utilities/ConstantString.h"
#include "Runtime/Utilities/Tests/ContainerTestSupport.h"

namespace
{
uint32_t ReferenceCount(const ConstantString& string)
{
    uint32_t count;
    memcpy(&count, string.c_str() - 8, sizeof(count));
    return count;
}

uint32_t StoredLabel(const ConstantString& string)
{
    uint32_t label;
    memcpy(&label, string.c_str() - 4, sizeof(label));
    return label;
}

const char kUncommon[] = "m_SomethingRare";
} // namespace

class ConstantStringTest : public ContainerTest
{
protected:
    void SetUp() override
    {
        ContainerTest::SetUp();
        CommonStringTable::StaticInitialize(nullptr);
    }
    void TearDown() override
    {
        CommonStringTable::StaticCleanup(nullptr);
        ContainerTest::TearDown();
    }
    size_t Blocks() const { return manager->GetAllocCount(customLabel); }
};

TEST_F(ConstantStringTest, CommonTextsAreSharedWithoutAllocating)
{
    ConstantString string;
    EXPECT_EQ(string.c_str(), nullptr);
    string.assign("int", customLabel);
    EXPECT_EQ(string.c_str(), Oxlen::CommonString::gStringBuffer + 222);
    EXPECT_FALSE(string.owns_heap_block());
    EXPECT_EQ(Blocks(), 0u);

    ConstantString copy(string);
    EXPECT_EQ(copy.c_str(), string.c_str());
    string = "m_Name";
    EXPECT_EQ(string.c_str(), Oxlen::CommonString::gStringBuffer + 427);
}

TEST_F(ConstantStringTest, OtherTextsShareOneCountedHeapCopy)
{
    {
        ConstantString first;
        first.assign(kUncommon, customLabel);
        EXPECT_TRUE(first.owns_heap_block());
        EXPECT_TRUE(first == kUncommon);
        EXPECT_EQ(Blocks(), 1u);
        EXPECT_EQ(ReferenceCount(first), 1u);
        EXPECT_EQ(StoredLabel(first), static_cast<uint32_t>(customLabel.identifier));

        ConstantString second(first);
        EXPECT_EQ(second.c_str(), first.c_str());
        EXPECT_EQ(ReferenceCount(first), 2u);
        EXPECT_EQ(Blocks(), 1u);

        ConstantString third;
        third = second;
        EXPECT_EQ(ReferenceCount(first), 3u);
        third.cleanup();
        EXPECT_EQ(third.c_str(), nullptr);
        EXPECT_EQ(ReferenceCount(first), 2u);
    }
    EXPECT_EQ(Blocks(), 0u);
}

TEST_F(ConstantStringTest, AssignCopiesExactlyTheGivenLength)
{
    ConstantString string;
    string.assign("Transformer", 9, customLabel);
    EXPECT_TRUE(string == "Transform");
    EXPECT_FALSE(string.owns_heap_block()); // a common name, found by its first nine characters
    string.assign("Transformer", 10, customLabel);
    EXPECT_TRUE(string == "Transforme");
    EXPECT_TRUE(string.owns_heap_block());
    string.cleanup();
    EXPECT_EQ(Blocks(), 0u);
}

TEST_F(ConstantStringTest, EmptyStringOwnsNothing)
{
    ConstantString string;
    string.assign(kUncommon, customLabel);
    string.create_empty();
    EXPECT_EQ(Blocks(), 0u);
    EXPECT_TRUE(string == "");
    EXPECT_TRUE(string.empty());
    EXPECT_FALSE(string.owns_heap_block());

    ConstantString assigned;
    assigned.assign("", customLabel);
    EXPECT_EQ(assigned.c_str(), string.c_str());
}

// Assigning a handle's own text, or the handle itself, must not free the text before it is read.
TEST_F(ConstantStringTest, AssigningItsOwnTextKeepsIt)
{
    ConstantString string;
    string.assign(kUncommon, customLabel);
    string.assign(string.c_str(), 6, customLabel);
    EXPECT_TRUE(string == "m_Some");
    EXPECT_EQ(Blocks(), 1u);

    const ConstantString& self = string;
    string = self;
    EXPECT_TRUE(string == "m_Some");
    EXPECT_EQ(ReferenceCount(string), 1u);
    string.cleanup();
    EXPECT_EQ(Blocks(), 0u);
}

TEST_F(ConstantStringTest, HandlesSharedAcrossThreadsFreeTheCopyOnce)
{
    ConstantString original;
    original.assign(kUncommon, customLabel);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back(
            [&original]
            {
                for (int i = 0; i < 10000; ++i)
                {
                    ConstantString copy(original);
                    ConstantString another;
                    another = copy;
                }
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(ReferenceCount(original), 1u);
    original.cleanup();
    EXPECT_EQ(Blocks(), 0u);
}
