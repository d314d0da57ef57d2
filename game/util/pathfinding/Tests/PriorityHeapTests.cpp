// The priority heap: pop order with equal keys, the SlotIndex of every item after each change, repositioning,
// and its failures; the search node's ordering and the node set's counting.

#include "game/util/pathfinding/Tests/PathfindingTestSupport.h"

#include "game/util/pathfinding/NodeSet.h"
#include "game/util/pathfinding/PriorityHeap.h"
#include "game/util/pathfinding/SearchNode.h"

#include <cmath>

// The types shared through the support header are registered in this one source file, since the
// header is included by more than one.
TARVIK_REGISTER(pathtest::Cell, "PathTests.dll", "PathTest", "Cell")
{
    r.Implements<Game::IPassable<int32_t>>();
}
TARVIK_REGISTER(pathtest::Item, "PathTests.dll", "PathTest", "Item")
{
    r.Implements<Game::IHeapSlot>();
}
TARVIK_REGISTER(pathtest::ItemOrder, "PathTests.dll", "PathTest", "ItemOrder")
{
    r.Implements<Tarvik::IComparer<pathtest::Item*>>();
}

namespace
{
using namespace pathtest;
using Heap = Game::PriorityHeap<Item*>;
using Node = Game::SearchNode<Cell*, int32_t>;
using Set = Game::NodeSet<Cell*, int32_t>;

Item* MakeItem(int32_t key, int32_t id)
{
    auto* item = Tarvik::New<Item>();
    item->key = key;
    item->id = id;
    return item;
}

// Every item in the heap sits at its SlotIndex and no item is smaller than its parent.
void ExpectHeapShape(Heap* heap)
{
    for (int32_t i = 0; i < heap->get_Count(); ++i)
    {
        Item* item = (*heap->m_items)[i];
        EXPECT_EQ(i, item->slot) << "item " << item->id;
        if (i > 0)
        {
            // The parent of index i is at (i - 1) / 2, so 3 and 4 both hang under 1. Equal keys
            // are allowed.
            EXPECT_LE((*heap->m_items)[(i - 1) / 2]->key, item->key) << "item " << item->id;
        }
    }
}

class PriorityHeapTest : public PathTest
{
};

TEST_F(PriorityHeapTest, EqualKeysPopInPushOrderHereAndSlotsFollowEveryPop)
{
    auto* heap = Tarvik::New<Heap>(Tarvik::New<ItemOrder>());
    Item* items[] = {MakeItem(5, 0), MakeItem(3, 1), MakeItem(8, 2), MakeItem(3, 3)};
    for (Item* item : items)
        heap->Push(item);
    ExpectHeapShape(heap);
    // The ids by key: 3 (id 1), 3 (id 3), 5, 8. The last push lands at index 3 and passes the 5 at
    // index 1, but stops under the equal 3 at the top, so id 1 leaves first. This holds for this
    // sequence; a binary heap does not keep push order among equal keys in general.
    const int32_t order[] = {1, 3, 0, 2};
    for (int32_t expected : order)
    {
        Item* popped = heap->PopFirst();
        EXPECT_EQ(expected, popped->id);
        EXPECT_EQ(-1, popped->slot);
        ExpectHeapShape(heap);
    }
    EXPECT_EQ(0, heap->get_Count());
    // An empty heap answers Peek with null, while PopFirst raises.
    EXPECT_EQ(nullptr, heap->Peek());
    EXPECT_EQ("ArgumentOutOfRangeException", RaisedBy([&] { heap->PopFirst(); }));
    EXPECT_EQ("ArgumentOutOfRangeException", RaisedBy([&] { heap->Swap(0, 1); }));
    EXPECT_EQ("ArgumentOutOfRangeException", RaisedBy([&] { heap->Compare(0, 0); }));
}

TEST_F(PriorityHeapTest, RepositionMovesAChangedItemAndPopOfOneEmpties)
{
    auto* heap = Tarvik::New<Heap>(Tarvik::New<ItemOrder>(), 16);
    for (int32_t i = 0; i < 10; ++i)
        heap->Push(MakeItem(10 + i, i));
    // The keys rise from 10 to 19, so each push stays where it lands and the last item is key 19
    // at index 9.
    Item* last = (*heap->m_items)[heap->get_Count() - 1];
    last->key = 0;
    // The heap does not notice a changed key by itself; Reposition has to follow. Here the item
    // climbs through the indices 9, 4, 1 and 0.
    heap->Reposition(last);
    EXPECT_EQ(0, last->slot);
    EXPECT_EQ(last, heap->Peek());
    ExpectHeapShape(heap);
    // Raising the smallest key sends it down.
    last->key = 100;
    heap->Reposition(last);
    ExpectHeapShape(heap);
    EXPECT_NE(last, heap->Peek());

    auto* single = Tarvik::New<Heap>(Tarvik::New<ItemOrder>());
    Item* only = MakeItem(1, 7);
    single->Push(only);
    EXPECT_EQ(only, single->PopFirst());
    EXPECT_EQ(0, single->get_Count());
    EXPECT_EQ(-1, only->slot);
    // Clear keeps the items' slots as they were.
    heap->Clear();
    EXPECT_EQ(0, heap->get_Count());
    // A slot other than -1 is therefore no proof that an item is still in a heap.
    EXPECT_NE(-1, last->slot);
}

TEST_F(PriorityHeapTest, TheDefaultComparerNeedsComparableItems)
{
    auto* heap = Tarvik::New<Heap>();
    // The first push succeeds because there is nothing to compare with; the second needs a
    // comparison, and Item has no order of its own.
    heap->Push(MakeItem(1, 0));
    EXPECT_EQ("ArgumentException", RaisedBy([&] { heap->Push(MakeItem(2, 1)); }));
}

TEST_F(PriorityHeapTest, SearchNodesOrderByTotalCost)
{
    // The ordering is itself a node, one shared instance without a cell that serves as the
    // comparer.
    Node* ordering = Node::get_Ordering();
    EXPECT_EQ(ordering, Node::get_Ordering());
    EXPECT_EQ(nullptr, ordering->get_Cell());
    auto node = [](double total)
    {
        Node* n = Tarvik::New<Node>(1, 2, nullptr);
        n->set_TotalCost(total);
        return n;
    };
    EXPECT_EQ(0, ordering->Compare(node(2.5), node(2.5)));
    EXPECT_EQ(-1, ordering->Compare(node(1), node(2)));
    EXPECT_EQ(1, ordering->Compare(node(2), node(1)));
    // NaN is neither smaller nor larger than any number, so it compares as equal.
    EXPECT_EQ(0, ordering->Compare(node(NAN), node(1)));
    Node* fresh = node(0);
    EXPECT_EQ(1, fresh->get_X());
    EXPECT_EQ(2, fresh->get_Y());
    // A fresh node's slot is 0, not the -1 of a popped item, so it looks like the top of a heap
    // before it was ever pushed.
    EXPECT_EQ(0, fresh->get_SlotIndex());
    EXPECT_EQ(0.0, fresh->get_CostFromStart());
}

TEST_F(PriorityHeapTest, NodeSetsCountCallsAndCheckPositions)
{
    auto* set = Tarvik::New<Set>(3, 2);
    Node* first = Tarvik::New<Node>(1, 1, nullptr);
    Node* second = Tarvik::New<Node>(1, 1, nullptr);
    set->Add(first);
    // Both nodes share position (1, 1): the count rises with each call, but the later node
    // replaces the earlier one.
    set->Add(second);
    EXPECT_EQ(2, set->get_Count());
    EXPECT_EQ(second, set->Get(first));
    EXPECT_TRUE(set->Contains(first)) << "any node at the position";
    set->Remove(Tarvik::New<Node>(0, 0, nullptr));
    EXPECT_EQ(1, set->get_Count()) << "removing from an empty position still counts";
    auto* empty = Tarvik::New<Set>(3, 2);
    empty->Remove(first);
    EXPECT_EQ(-1, empty->get_Count());
    // The set is empty only at a count of exactly 0, so -1 does not qualify.
    EXPECT_FALSE(empty->get_IsEmpty());

    EXPECT_EQ("IndexOutOfRangeException", RaisedBy([&] { set->Add(Tarvik::New<Node>(3, 0, nullptr)); }));
    EXPECT_EQ("IndexOutOfRangeException", RaisedBy([&] { set->Get(0, -1); }));
    EXPECT_EQ("IndexOutOfRangeException", RaisedBy([&] { set->Remove(Tarvik::New<Node>(0, 2, nullptr)); }));
    EXPECT_EQ(1, set->get_Count()) << "failed calls change nothing";
    EXPECT_EQ("NullReferenceException", RaisedBy([&] { set->Contains(nullptr); }));

    set->Clear();
    EXPECT_TRUE(set->get_IsEmpty());
    // The positions are checked as well as the count, because the two can disagree: a node was
    // still stored at (1, 1) before the Clear.
    for (int32_t x = 0; x < 3; ++x)
        for (int32_t y = 0; y < 2; ++y)
            EXPECT_EQ(nullptr, set->Get(x, y));
}
} // namespace
