#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Utilities/LinkedList.h"

namespace
{
struct Linked
{
    int value;
    ListNode<Linked> node{this};
};

std::vector<int> ValuesOf(const List<Linked>& list)
{
    std::vector<int> values;
    for (Linked* entry : list)
        values.push_back(entry->value);
    return values;
}

TEST(LinkedList, NodesJoinAtTheTailAndMoveBetweenLists)
{
    Linked a{1}, b{2}, c{3};
    List<Linked> first;
    List<Linked> second;
    EXPECT_TRUE(first.empty());
    first.push_back(a.node);
    first.push_back(b.node);
    first.push_back(c.node);
    EXPECT_EQ(ValuesOf(first), (std::vector<int>{1, 2, 3}));

    second.push_back(b.node);
    first.push_back(a.node);
    EXPECT_EQ(ValuesOf(first), (std::vector<int>{3, 1}));
    EXPECT_EQ(ValuesOf(second), (std::vector<int>{2}));

    c.node.RemoveFromList();
    c.node.RemoveFromList();
    EXPECT_FALSE(c.node.IsInList());
    EXPECT_EQ(ValuesOf(first), (std::vector<int>{1}));
}

TEST(LinkedList, SplicingMovesEveryNodeInOrderToTheTail)
{
    Linked a{1}, b{2}, c{3};
    List<Linked> target;
    List<Linked> source;
    target.push_back(a.node);
    source.push_back(b.node);
    source.push_back(c.node);
    target.splice_back(source);
    EXPECT_TRUE(source.empty());
    EXPECT_EQ(ValuesOf(target), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(target.front().GetData(), &a);

    target.splice_back(source);
    target.splice_back(target);
    EXPECT_EQ(ValuesOf(target), (std::vector<int>{1, 2, 3})) << "an empty list and the list itself add nothing";
    c.node.RemoveFromList();
    source.push_back(a.node);
    EXPECT_EQ(ValuesOf(target), (std::vector<int>{2})) << "spliced nodes unlink like any other";
}

TEST(LinkedList, NodesAndListsUnlinkWhenTheyGo)
{
    Linked kept{1};
    List<Linked> list;
    {
        Linked gone{2};
        list.push_back(kept.node);
        list.push_back(gone.node);
    }
    EXPECT_EQ(ValuesOf(list), (std::vector<int>{1}));
    {
        List<Linked> shortLived;
        shortLived.push_back(kept.node);
    }
    EXPECT_FALSE(kept.node.IsInList()) << "a list that goes leaves its nodes unlinked";
    EXPECT_TRUE(list.empty());
}
} // namespace
