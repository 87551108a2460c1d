#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Utilities/Tests/ContainerTestSupport.h"
#include "Runtime/Utilities/UserList.h"

namespace
{
// Stand-ins for engine objects: the lists only carry their addresses.
Object* FakeObject(int id)
{
    return reinterpret_cast<Object*>(static_cast<uintptr_t>(0x1000 + 16 * id));
}

// A message whose delivery records the target and may act on the lists meanwhile.
struct TestMessage
{
};

struct Deliveries
{
    std::vector<Object*> targets;
    std::function<void(Object*)> onDelivery;
};

[[maybe_unused]] void SendMessageDirect(Object& target, const TestMessage&, Deliveries& data)
{
    data.targets.push_back(&target);
    if (data.onDelivery)
        data.onDelivery(&target);
}

// Checks the two-sided invariant: every entry's counterpart points back at it.
void ExpectConsistent(const std::vector<UserList*>& lists)
{
    for (UserList* list : lists)
    {
        for (size_t i = 0; i < list->size(); ++i)
        {
            const UserListBase::Entry& entry = (*list)[i];
            if (entry.otherIndex == -1)
            {
                const UserListNode* node = static_cast<const UserListNode*>(entry.other);
                EXPECT_EQ(node->GetList(), list) << "entry " << i;
                EXPECT_EQ(node->GetIndex(), static_cast<int32_t>(i)) << "entry " << i;
                continue;
            }
            const UserList* other = static_cast<const UserList*>(entry.other);
            ASSERT_LT(static_cast<size_t>(entry.otherIndex), other->size()) << "entry " << i;
            EXPECT_EQ((*other)[entry.otherIndex].other, list) << "entry " << i;
            EXPECT_EQ((*other)[entry.otherIndex].otherIndex, static_cast<int32_t>(i)) << "entry " << i;
        }
    }
}
} // namespace

class UserListTest : public ContainerTest
{
};

TEST_F(UserListTest, ANodeMovesToTheListItIsAddedTo)
{
    UserList a(FakeObject(1), customLabel);
    UserList b(FakeObject(2), customLabel);
    UserListNode n1(FakeObject(3)), n2(FakeObject(4)), n3(FakeObject(5));
    a.AddUser(n1);
    a.AddUser(n2);
    a.AddUser(n3);
    b.AddUser(n1);
    EXPECT_EQ(a.size(), 2u);
    EXPECT_EQ(b.size(), 1u);
    EXPECT_EQ(n1.GetList(), &b);
    EXPECT_EQ(n1.GetIndex(), 0);
    EXPECT_EQ(a[0].other, &n3) << "the last entry filled the gap";
    ExpectConsistent({&a, &b});
    a.Clear();
    b.Clear();
}

TEST_F(UserListTest, RemovingAnEntryRenumbersTheMovedOne)
{
    for (bool linkLists : {false, true})
    {
        UserList list(FakeObject(1), customLabel);
        UserList other(FakeObject(2), customLabel);
        UserListNode first(FakeObject(3)), second(FakeObject(4)), third(FakeObject(5));
        list.AddUser(first);
        list.AddUser(second);
        if (linkLists)
            list.AddUser(other);
        else
            list.AddUser(third);
        first.Clear();
        EXPECT_FALSE(first.IsInList());
        EXPECT_EQ(first.GetIndex(), -1);
        ASSERT_EQ(list.size(), 2u);
        if (linkLists)
        {
            EXPECT_EQ(list[0].other, &other);
            EXPECT_EQ(other[0].otherIndex, 0);
        }
        else
        {
            EXPECT_EQ(list[0].other, &third);
            EXPECT_EQ(third.GetIndex(), 0);
        }
        ExpectConsistent({&list, &other});
        list.Clear();
    }
}

TEST_F(UserListTest, ClearingDetachesBothSidesOfEveryLink)
{
    UserList hub(FakeObject(1), customLabel);
    UserList left(FakeObject(2), customLabel);
    UserList right(FakeObject(3), customLabel);
    UserListNode node(FakeObject(4));
    hub.Reserve(8);
    left.AddUser(right);
    hub.AddUser(left);
    hub.AddUser(node);
    right.AddUser(hub);
    hub.AddUser(left);
    ExpectConsistent({&hub, &left, &right});

    hub.Clear();
    EXPECT_TRUE(hub.empty());
    EXPECT_FALSE(node.IsInList());
    EXPECT_EQ(node.GetIndex(), -1);
    ASSERT_EQ(left.size(), 1u);
    ASSERT_EQ(right.size(), 1u);
    EXPECT_EQ(left[0].other, &right);
    EXPECT_EQ(right[0].other, &left);
    ExpectConsistent({&hub, &left, &right});
    left.Clear();
    EXPECT_TRUE(right.empty());
}

TEST_F(UserListTest, TwoListsLinkedTwiceHoldTwoEntriesEach)
{
    UserList a(FakeObject(1), customLabel);
    UserList b(FakeObject(2), customLabel);
    UserListNode node(FakeObject(3));
    b.AddUser(node);
    a.AddUser(b);
    a.AddUser(b);
    ASSERT_EQ(a.size(), 2u);
    ASSERT_EQ(b.size(), 3u);
    EXPECT_EQ(a[0].otherIndex, 1);
    EXPECT_EQ(a[1].otherIndex, 2);
    ExpectConsistent({&a, &b});
    a.Clear();
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].other, &node);
    EXPECT_EQ(node.GetIndex(), 0);
    b.Clear();
}

TEST_F(UserListTest, RefusesASelfLinkAndPositionsOutsideTheList)
{
    UserList list(FakeObject(1), customLabel);
    UserListNode node(FakeObject(2));
    list.AddUser(node);
    {
        LogCapture log;
        log.Expect(LogType_Error, "UserList::AddUser: a list cannot be its own user");
        list.AddUser(list);
    }
    for (int32_t index : {-1, 1, 1000})
    {
        LogCapture log;
        log.Expect(LogType_Error, "is outside the list of 1 entries");
        list.RemoveIndex(index);
    }
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(node.GetList(), &list);
    list.Clear();
}

TEST_F(UserListTest, SendMessageWalksFromTheLastEntryAndSkipsRemovedOnes)
{
    UserList list(FakeObject(0), customLabel);
    UserList peer(FakeObject(1), customLabel);
    UserListNode n2(FakeObject(2)), n3(FakeObject(3)), n4(FakeObject(4));
    list.AddUser(peer);
    list.AddUser(n2);
    list.AddUser(n3);
    list.AddUser(n4);

    Deliveries all;
    list.SendMessage(TestMessage(), all);
    EXPECT_EQ(all.targets, (std::vector<Object*>{FakeObject(4), FakeObject(3), FakeObject(2), FakeObject(1)}));

    // A receiver that leaves the list: the entry moved into its place was visited already.
    Deliveries leaving;
    leaving.onDelivery = [&](Object* target)
    {
        if (target == FakeObject(3))
            n3.Clear();
    };
    list.SendMessage(TestMessage(), leaving);
    EXPECT_EQ(leaving.targets, (std::vector<Object*>{FakeObject(4), FakeObject(3), FakeObject(2), FakeObject(1)}));
    list.AddUser(n3);

    // A receiver that detaches an entry not yet visited: that entry is skipped, and the last entry,
    // moved into its place, is reached again.
    Deliveries removing;
    removing.onDelivery = [&](Object* target)
    {
        if (target == FakeObject(3))
            n2.Clear();
    };
    list.SendMessage(TestMessage(), removing);
    EXPECT_EQ(removing.targets, (std::vector<Object*>{FakeObject(3), FakeObject(4), FakeObject(3), FakeObject(1)}));

    Deliveries clearing;
    clearing.onDelivery = [&](Object*) { list.Clear(); };
    list.SendMessage(TestMessage(), clearing);
    EXPECT_EQ(clearing.targets, (std::vector<Object*>{FakeObject(4)}));
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(peer.empty());
}

TEST_F(UserListTest, StaysConsistentOverRandomLinking)
{
    constexpr int kLists = 5;
    constexpr int kNodes = 7;
    std::vector<std::unique_ptr<UserList>> lists;
    std::vector<std::unique_ptr<UserListNode>> nodes;
    for (int i = 0; i < kLists; ++i)
        lists.push_back(std::make_unique<UserList>(FakeObject(i), customLabel));
    for (int i = 0; i < kNodes; ++i)
        nodes.push_back(std::make_unique<UserListNode>(FakeObject(100 + i)));
    std::vector<UserList*> all;
    for (auto& list : lists)
        all.push_back(list.get());

    // Model: how many links join each pair of lists, and which list holds each node.
    std::map<std::pair<int, int>, int> links;
    std::vector<int> nodeList(kNodes, -1);
    std::mt19937 random(97);
    for (int step = 0; step < 3001 && !HasFailure(); ++step)
    {
        const int a = random() % kLists;
        const int b = (a + 1 + random() % (kLists - 1)) % kLists;
        const int n = random() % kNodes;
        switch (random() % 5)
        {
            case 0:
                lists[a]->AddUser(*lists[b]);
                ++links[{std::min(a, b), std::max(a, b)}];
                break;
            case 1:
                lists[a]->AddUser(*nodes[n]);
                nodeList[n] = a;
                break;
            case 2:
                nodes[n]->Clear();
                nodeList[n] = -1;
                break;
            case 3:
                if (step % 7 == 0)
                {
                    lists[a]->Clear();
                    for (auto& [pair, count] : links)
                        if (pair.first == a || pair.second == a)
                            count = 0;
                    for (int& owner : nodeList)
                        if (owner == a)
                            owner = -1;
                }
                break;
            default:
                break;
        }
        ExpectConsistent(all);
        std::map<std::pair<int, int>, int> seen;
        for (int i = 0; i < kLists; ++i)
        {
            for (size_t e = 0; e < lists[i]->size(); ++e)
            {
                const UserListBase::Entry& entry = (*lists[i])[e];
                if (entry.otherIndex == -1)
                    continue;
                const int j = static_cast<int>(std::find(all.begin(), all.end(), entry.other) - all.begin());
                if (i < j)
                    ++seen[{i, j}];
            }
        }
        for (auto& [pair, count] : links)
            ASSERT_EQ(seen[pair], count) << pair.first << "-" << pair.second;
        for (int i = 0; i < kNodes; ++i)
            ASSERT_EQ(nodes[i]->GetList(), nodeList[i] < 0 ? nullptr : lists[nodeList[i]].get()) << "node " << i;
    }
    for (auto& list : lists)
        list->Clear();
}
