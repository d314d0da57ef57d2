// The intrusive list: moving a node to either end, the node already there included.

#include "Runtime/BaseClasses/IntrusiveList.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// The node lives inside the item and points back at it, so an item must outlive its use in a list.
struct Item
{
    int value;
    IntrusiveListNode<Item> node{this};
};

std::vector<int> Values(const IntrusiveList<Item>& list)
{
    std::vector<int> values;
    for (const IntrusiveListNode<Item>* n = list.front(); n != nullptr && n != list.end(); n = n->GetNext())
        values.push_back(n->GetData()->value);
    return values;
}

TEST(IntrusiveList, PushingANodeToTheEndItIsAlreadyAtLeavesTheListWhole)
{
    Item a{1}, b{2}, c{3};
    IntrusiveList<Item> list;
    list.push_back(a.node);
    list.push_back(b.node);
    list.push_back(c.node);
    // Pushing a linked node moves it. From 1, 2, 3 the pushes give 1, 2, 3, then 3, 1, 2, the same
    // again, and 1, 2, 3.
    list.push_front(a.node);
    EXPECT_EQ((std::vector<int>{1, 2, 3}), Values(list));
    list.push_front(c.node);
    EXPECT_EQ((std::vector<int>{3, 1, 2}), Values(list));
    list.push_back(b.node);
    EXPECT_EQ((std::vector<int>{3, 1, 2}), Values(list));
    list.push_back(c.node);
    EXPECT_EQ((std::vector<int>{1, 2, 3}), Values(list));
    // A count of 3 shows that no node was lost.
    EXPECT_EQ(3u, list.size_slow());
}
} // namespace
