#pragma once
// One cell of a searched map with its search costs and its place in the open heap. A shared instance,
// Ordering, is the comparer that orders nodes by their total cost. TCell is the cell reference type (it
// implements IPassable over TAgent), TAgent whatever the cells need to decide whether an agent may enter.

#include "game/util/GameImage.h"
#include "game/util/pathfinding/IHeapSlot.h"
#include "game/util/pathfinding/IPassable.h"

#include "Tarvik/Comparer.h"
#include "Tarvik/Generic.h"

#include <cstdint>
#include <type_traits>

namespace Game
{
template <class TCell, class TAgent>
class SearchNode final : public Tarvik::Object,
                         public IHeapSlot,
                         public IPassable<TAgent>,
                         public Tarvik::IComparer<SearchNode<TCell, TAgent>*>
{
    TARVIK_CLASS_BODY(SearchNode, Tarvik::Object)

    static_assert(std::is_pointer_v<TCell> && std::is_base_of_v<IPassable<TAgent>, std::remove_pointer_t<TCell>>,
                  "cells are references to objects that answer IsPassableFor");

public:
    static Tarvik::Class* StaticClass()
    {
        return Tarvik::GenericClassOf<SearchNode, TCell, TAgent>(kGameImage, "Game", "SearchNode`2", &Describe);
    }

    SearchNode() = default;
    // Costs and SlotIndex start at 0.
    SearchNode(int32_t x, int32_t y, TCell cell) : m_Cell(cell), m_X(x), m_Y(y) {}

    // The comparer heaps of these nodes are given: a node at (0, 0) without a cell, one per TCell and TAgent.
    static SearchNode* get_Ordering()
    {
        static SearchNode* const ordering =
            Tarvik::New<SearchNode>(0, 0, nullptr); // static data: seen by the collector
        return ordering;
    }

    // -1, 0 or 1 by TotalCost; 0 also when either is NaN.
    int32_t Compare(SearchNode* a, SearchNode* b) override
    {
        // Called for every step of the open heap: a plain null test, as nodes are never engine objects.
        if (a == nullptr || b == nullptr)
            Tarvik::detail::ThrowNullReference();
        return a->m_TotalCost < b->m_TotalCost ? -1 : (a->m_TotalCost > b->m_TotalCost ? 1 : 0);
    }

    bool IsPassableFor(TAgent agent) override { return Tarvik::Ref(m_Cell)->IsPassableFor(agent); }

    int32_t get_SlotIndex() override { return m_SlotIndex; }
    void set_SlotIndex(int32_t value) override { m_SlotIndex = value; }
    TCell get_Cell() const { return m_Cell; }
    void set_Cell(TCell value) { m_Cell = value; }
    double get_CostFromStart() const { return m_CostFromStart; }
    void set_CostFromStart(double value) { m_CostFromStart = value; }
    double get_EstimateToGoal() const { return m_EstimateToGoal; }
    void set_EstimateToGoal(double value) { m_EstimateToGoal = value; }
    double get_TotalCost() const { return m_TotalCost; }
    void set_TotalCost(double value) { m_TotalCost = value; }
    int32_t get_X() const { return m_X; }
    void set_X(int32_t value) { m_X = value; }
    int32_t get_Y() const { return m_Y; }
    void set_Y(int32_t value) { m_Y = value; }

    // Fields, in this order.
    TCell m_Cell = nullptr;
    double m_CostFromStart = 0.0;
    double m_EstimateToGoal = 0.0;
    double m_TotalCost = 0.0;
    int32_t m_SlotIndex = 0;
    int32_t m_X = 0;
    int32_t m_Y = 0;

private:
    static void Describe(Tarvik::Class* klass)
    {
        Tarvik::ClassBuilder<SearchNode> r(klass);
        r.template Constructor<int32_t, int32_t, TCell>();
        r.template Implements<IHeapSlot>();
        r.template Implements<IPassable<TAgent>>();
        r.template Implements<Tarvik::IComparer<SearchNode*>>();
        r.Field("<Cell>k__BackingField", &SearchNode::m_Cell).Flags(Tarvik::FieldAttributes::Private);
        r.Field("<CostFromStart>k__BackingField", &SearchNode::m_CostFromStart).Flags(Tarvik::FieldAttributes::Private);
        r.Field("<EstimateToGoal>k__BackingField", &SearchNode::m_EstimateToGoal)
            .Flags(Tarvik::FieldAttributes::Private);
        r.Field("<TotalCost>k__BackingField", &SearchNode::m_TotalCost).Flags(Tarvik::FieldAttributes::Private);
        r.Field("<SlotIndex>k__BackingField", &SearchNode::m_SlotIndex).Flags(Tarvik::FieldAttributes::Private);
        r.Field("<X>k__BackingField", &SearchNode::m_X).Flags(Tarvik::FieldAttributes::Private);
        r.Field("<Y>k__BackingField", &SearchNode::m_Y).Flags(Tarvik::FieldAttributes::Private);
        r.Method("get_Ordering", &SearchNode::get_Ordering);
        r.Method("Compare", &SearchNode::Compare);
        r.Method("IsPassableFor", &SearchNode::IsPassableFor);
        r.Method("get_SlotIndex", &SearchNode::get_SlotIndex);
        r.Method("set_SlotIndex", &SearchNode::set_SlotIndex);
        r.Method("get_Cell", &SearchNode::get_Cell);
        r.Method("set_Cell", &SearchNode::set_Cell);
        r.Method("get_CostFromStart", &SearchNode::get_CostFromStart);
        r.Method("set_CostFromStart", &SearchNode::set_CostFromStart);
        r.Method("get_EstimateToGoal", &SearchNode::get_EstimateToGoal);
        r.Method("set_EstimateToGoal", &SearchNode::set_EstimateToGoal);
        r.Method("get_TotalCost", &SearchNode::get_TotalCost);
        r.Method("set_TotalCost", &SearchNode::set_TotalCost);
        r.Method("get_X", &SearchNode::get_X);
        r.Method("set_X", &SearchNode::set_X);
        r.Method("get_Y", &SearchNode::get_Y);
        r.Method("set_Y", &SearchNode::set_Y);
    }
};
} // namespace Game
