#pragma once
// Shortest paths between two cells of a rectangular map by A* search with moves to the four orthogonal
// neighbours. Each cell decides through IPassable whether the agent may enter it; the open nodes wait in a
// PriorityHeap by total cost, and node sets track what is open, closed and scored. Everything a search needs
// is made once, when the finder is built for a map: a search allocates only its result list, and resets the
// sets and the predecessor table in time proportional to the map. The step cost and the estimate to the goal
// are overridable; the defaults are unit steps and the straight-line distance. One search at a time.

#include "game/util/GameImage.h"
#include "game/util/pathfinding/Array2D.h"
#include "game/util/pathfinding/NodeSet.h"
#include "game/util/pathfinding/PriorityHeap.h"
#include "game/util/pathfinding/SearchNode.h"

#include "ScriptAPI/Core/Vector2.h"

#include "Tarvik/Convert.h"
#include "Tarvik/Exception.h"
#include "Tarvik/Generic.h"
#include "Tarvik/List.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace Game
{
template <class TCell, class TAgent> class GridPathFinder : public Tarvik::Object
{
    TARVIK_CLASS_BODY(GridPathFinder, Tarvik::Object)

public:
    using Node = SearchNode<TCell, TAgent>;
    using Set = NodeSet<TCell, TAgent>;
    using Path = Tarvik::List<TCell>;

    static constexpr double DiagonalStep = 1.4142135623730951;

    static Tarvik::Class* StaticClass()
    {
        return Tarvik::GenericClassOf<GridPathFinder, TCell, TAgent>(kGameImage, "Game", "GridPathFinder`2", &Describe);
    }

    // ArgumentNullException when a cell of the map is absent.
    explicit GridPathFinder(Array2D<TCell>* map)
    {
        m_Map = map;
        m_Width = Tarvik::Ref(map)->GetLength(0);
        m_Height = map->GetLength(1);
        m_nodes = Tarvik::New<Array2D<Node*>>(m_Width, m_Height);
        m_predecessors = Tarvik::New<Array2D<Node*>>(m_Width, m_Height);
        m_closed = Tarvik::New<Set>(m_Width, m_Height);
        m_open = Tarvik::New<Set>(m_Width, m_Height);
        m_scored = Tarvik::New<Set>(m_Width, m_Height);
        // Each node enters the heap once per search at most.
        m_openHeap = Tarvik::New<PriorityHeap<Node*>>(Node::get_Ordering(), m_Width * m_Height);
        m_neighbours = Tarvik::Array<Node*>::New(4);
        for (int32_t x = 0; x < m_Width; ++x)
            for (int32_t y = 0; y < m_Height; ++y)
            {
                TCell cell = map->Get(x, y);
                if (cell == nullptr)
                    Tarvik::Throw<Tarvik::ArgumentNullException>("map");
                m_nodes->At(x, y) = Tarvik::New<Node>(x, y, cell);
            }
    }

    Array2D<TCell>* get_Map() const { return m_Map; }
    int32_t get_Width() const { return m_Width; }
    int32_t get_Height() const { return m_Height; }

    // The cells from the start to the goal inclusive, or absent when the goal cannot be reached. Coordinates
    // are truncated toward zero to cells; a position outside the map raises IndexOutOfRangeException before any
    // state changes. The start's passability is never asked; a start equal to the goal is a path of one cell.
    Path* FindPath(ZorvaEngine::Vector2 start, ZorvaEngine::Vector2 goal, TAgent agent)
    {
        Node* s = m_nodes->Get(Tarvik::TruncateToInt32(start.x), Tarvik::TruncateToInt32(start.y));
        Node* g = m_nodes->Get(Tarvik::TruncateToInt32(goal.x), Tarvik::TruncateToInt32(goal.y));
        if (s == g)
        {
            Path* path = Tarvik::New<Path>(1);
            path->Add(s->m_Cell);
            return path;
        }
        m_closed->Clear();
        m_open->Clear();
        m_scored->Clear();
        m_openHeap->Clear();
        m_predecessors->Clear();

        s->m_CostFromStart = 0.0;
        s->m_EstimateToGoal = EstimateDistance(s, g);
        s->m_TotalCost = s->m_EstimateToGoal;
        m_open->Add(s);
        m_openHeap->Push(s);
        m_scored->Add(s);
        while (!m_open->get_IsEmpty())
        {
            Node* current = m_openHeap->PopFirst();
            if (current == g)
                return BuildPath(m_predecessors, m_predecessors->At(g->m_X, g->m_Y), g->m_Cell);
            m_open->Remove(current);
            m_closed->Add(current);
            CollectNeighbours(current, m_neighbours);
            for (Node* neighbour : *m_neighbours)
            {
                if (neighbour == nullptr)
                    continue;
                if (neighbour->m_Cell == nullptr)
                    Tarvik::detail::ThrowNullReference();
                if (!neighbour->m_Cell->IsPassableFor(agent) || m_closed->Contains(neighbour))
                    continue;
                const double cost = current->m_CostFromStart + StepCost(current, neighbour);
                const bool improved = m_open->Contains(neighbour);
                if (improved)
                {
                    if (!(cost < neighbour->m_CostFromStart))
                        continue;
                }
                else
                    m_open->Add(neighbour);
                m_predecessors->At(neighbour->m_X, neighbour->m_Y) = current;
                if (!m_scored->Contains(neighbour))
                    m_scored->Add(neighbour);
                neighbour->m_CostFromStart = cost;
                neighbour->m_EstimateToGoal = EstimateDistance(neighbour, g);
                neighbour->m_TotalCost = neighbour->m_CostFromStart + neighbour->m_EstimateToGoal;
                if (improved)
                    m_openHeap->Reposition(neighbour);
                else
                    m_openHeap->Push(neighbour);
            }
        }
        return nullptr;
    }

    // The straight-line distance; the squared distance is summed in 32-bit integers.
    virtual double EstimateDistance(Node* a, Node* b)
    {
        const int32_t dx = Tarvik::Ref(a)->m_X - Tarvik::Ref(b)->m_X;
        const int32_t dy = a->m_Y - b->m_Y;
        const auto squared = static_cast<int32_t>(static_cast<uint32_t>(dx) * static_cast<uint32_t>(dx) +
                                                  static_cast<uint32_t>(dy) * static_cast<uint32_t>(dy));
        return std::sqrt(static_cast<double>(squared));
    }

    // 0 for the same position, 1 for orthogonal neighbours, DiagonalStep for two cells apart (diagonal or
    // not); ApplicationException for cells farther apart.
    virtual double StepCost(Node* a, Node* b)
    {
        const int32_t steps = std::abs(Tarvik::Ref(a)->m_X - Tarvik::Ref(b)->m_X) + std::abs(a->m_Y - b->m_Y);
        if (steps == 0)
            return 0.0;
        if (steps == 1)
            return 1.0;
        if (steps == 2)
            return DiagonalStep;
        Tarvik::Throw<Tarvik::ApplicationException>("A step cost was asked for cells that are not neighbours.");
    }

    // The cells from the start (the node without predecessor) to the node.
    Path* BuildPath(Array2D<Node*>* predecessors, Node* node) { return BuildPath(predecessors, node, nullptr); }

    // The nodes left of, right of, below and above the node (absent outside the map), in that order.
    void CollectNeighbours(Node* node, Tarvik::Array<Node*>* buffer)
    {
        const int32_t x = Tarvik::Ref(node)->m_X;
        const int32_t y = node->m_Y;
        Tarvik::Ref<Tarvik::Array<Node*>> out(buffer);
        (*out)[0] = x >= 1 ? m_nodes->At(x - 1, y) : nullptr;
        (*out)[1] = x < m_Width - 1 ? m_nodes->At(x + 1, y) : nullptr;
        (*out)[2] = y >= 1 ? m_nodes->At(x, y - 1) : nullptr;
        (*out)[3] = y < m_Height - 1 ? m_nodes->At(x, y + 1) : nullptr;
    }

    // Fields, in this order (the neighbour buffer last: it is made once too).
    Set* m_closed = nullptr;
    Set* m_open = nullptr;
    PriorityHeap<Node*>* m_openHeap = nullptr;
    Array2D<Node*>* m_predecessors = nullptr;
    Set* m_scored = nullptr;
    Array2D<Node*>* m_nodes = nullptr;
    Array2D<TCell>* m_Map = nullptr;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    Tarvik::Array<Node*>* m_neighbours = nullptr;

private:
    // The path is walked back from the node and written front to back into a list made to its length (plus
    // the goal's cell when one is given), so that a long path needs neither deep recursion nor regrowth.
    Path* BuildPath(Array2D<Node*>* predecessors, Node* node, TCell goal)
    {
        Tarvik::Ref<Array2D<Node*>> table(predecessors);
        int32_t length = 0;
        for (Node* at = node; at != nullptr; at = table->Get(at->m_X, at->m_Y))
            ++length;
        const int32_t total = length + (goal != nullptr ? 1 : 0);
        Path* path = Tarvik::New<Path>(total);
        for (int32_t i = 0; i < total; ++i)
            path->Add(nullptr);
        int32_t index = length;
        for (Node* at = node; at != nullptr; at = table->Get(at->m_X, at->m_Y))
            (*path)[--index] = at->m_Cell;
        if (goal != nullptr)
            (*path)[length] = goal;
        return path;
    }

    static void Describe(Tarvik::Class* klass)
    {
        Tarvik::ClassBuilder<GridPathFinder> r(klass);
        r.template Constructor<Array2D<TCell>*>();
        r.Field("closedSet", &GridPathFinder::m_closed).Flags(Tarvik::FieldAttributes::Private);
        r.Field("openSet", &GridPathFinder::m_open).Flags(Tarvik::FieldAttributes::Private);
        r.Field("openHeap", &GridPathFinder::m_openHeap).Flags(Tarvik::FieldAttributes::Private);
        r.Field("predecessors", &GridPathFinder::m_predecessors).Flags(Tarvik::FieldAttributes::Private);
        r.Field("scoredSet", &GridPathFinder::m_scored).Flags(Tarvik::FieldAttributes::Private);
        r.Field("nodes", &GridPathFinder::m_nodes).Flags(Tarvik::FieldAttributes::Private);
        r.Field("<Map>k__BackingField", &GridPathFinder::m_Map).Flags(Tarvik::FieldAttributes::Private);
        r.Field("<Width>k__BackingField", &GridPathFinder::m_Width).Flags(Tarvik::FieldAttributes::Private);
        r.Field("<Height>k__BackingField", &GridPathFinder::m_Height).Flags(Tarvik::FieldAttributes::Private);
        r.Field("neighbours", &GridPathFinder::m_neighbours).Flags(Tarvik::FieldAttributes::Private);
        r.Method("get_Map", &GridPathFinder::get_Map);
        r.Method("get_Width", &GridPathFinder::get_Width);
        r.Method("get_Height", &GridPathFinder::get_Height);
        r.Method("FindPath", &GridPathFinder::FindPath);
        r.Method("EstimateDistance", &GridPathFinder::EstimateDistance);
        r.Method("StepCost", &GridPathFinder::StepCost);
        r.Method("BuildPath",
                 static_cast<Path* (GridPathFinder::*)(Array2D<Node*>*, Node*)>(&GridPathFinder::BuildPath));
        r.Method("CollectNeighbours", &GridPathFinder::CollectNeighbours);
    }
};
} // namespace Game
