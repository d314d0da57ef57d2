#pragma once
// A set of search nodes stored by their cell position in a Width x Height array, with a running count, so
// that membership and lookup by position take constant time. Count is the number of Add calls minus the number
// of Remove calls since the last Clear: adding over an occupied position or removing from an empty one still
// counts. A position outside the set raises IndexOutOfRangeException before anything changes.

#include "game/util/GameImage.h"
#include "game/util/pathfinding/Array2D.h"
#include "game/util/pathfinding/SearchNode.h"

#include "Tarvik/Generic.h"

#include <cstdint>

namespace Game
{
template <class TCell, class TAgent> class NodeSet final : public Tarvik::Object
{
    TARVIK_CLASS_BODY(NodeSet, Tarvik::Object)

public:
    using Node = SearchNode<TCell, TAgent>;

    static Tarvik::Class* StaticClass()
    {
        return Tarvik::GenericClassOf<NodeSet, TCell, TAgent>(kGameImage, "Game", "NodeSet`2", &Describe);
    }

    NodeSet(int32_t width, int32_t height)
        : m_cells(Tarvik::New<Array2D<Node*>>(width, height)), m_Width(width), m_Height(height)
    {
    }

    int32_t get_Width() const { return m_Width; }
    int32_t get_Height() const { return m_Height; }
    int32_t get_Count() const { return m_Count; }
    bool get_IsEmpty() const { return m_Count == 0; }

    Node* Get(int32_t x, int32_t y) const { return m_cells->Get(x, y); }
    // The node stored at the node's position, which may be another node with the same position.
    Node* Get(Node* node) const
    {
        Node* at = Present(node);
        return m_cells->Get(at->m_X, at->m_Y);
    }
    void Add(Node* node)
    {
        Node* at = Present(node);
        m_cells->CheckPosition(at->m_X, at->m_Y);
        ++m_Count;
        m_cells->At(at->m_X, at->m_Y) = node;
    }
    // Whether the node's position holds a node (any node).
    bool Contains(Node* node) const { return Get(node) != nullptr; }
    void Remove(Node* node)
    {
        Node* at = Present(node);
        m_cells->CheckPosition(at->m_X, at->m_Y);
        --m_Count;
        m_cells->At(at->m_X, at->m_Y) = nullptr;
    }
    // Count 0 and every position absent, in time proportional to Width x Height.
    void Clear()
    {
        m_Count = 0;
        m_cells->Clear();
    }

    // Fields, in this order.
    Array2D<Node*>* m_cells = nullptr;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_Count = 0;

private:
    // The search asks for every neighbour: a plain null test, as nodes are never engine objects.
    static Node* Present(Node* node)
    {
        if (node == nullptr)
            Tarvik::detail::ThrowNullReference();
        return node;
    }

    static void Describe(Tarvik::Class* klass)
    {
        Tarvik::ClassBuilder<NodeSet> r(klass);
        r.template Constructor<int32_t, int32_t>();
        r.Field("cells", &NodeSet::m_cells).Flags(Tarvik::FieldAttributes::Private);
        r.Field("<Width>k__BackingField", &NodeSet::m_Width).Flags(Tarvik::FieldAttributes::Private);
        r.Field("<Height>k__BackingField", &NodeSet::m_Height).Flags(Tarvik::FieldAttributes::Private);
        r.Field("<Count>k__BackingField", &NodeSet::m_Count).Flags(Tarvik::FieldAttributes::Private);
        r.Method("get_Width", &NodeSet::get_Width);
        r.Method("get_Height", &NodeSet::get_Height);
        r.Method("get_Count", &NodeSet::get_Count);
        r.Method("get_IsEmpty", &NodeSet::get_IsEmpty);
        r.Method("Get", static_cast<Node* (NodeSet::*)(int32_t, int32_t) const>(&NodeSet::Get));
        r.Method("Get", static_cast<Node* (NodeSet::*)(Node*) const>(&NodeSet::Get));
        r.Method("Add", &NodeSet::Add);
        r.Method("Contains", &NodeSet::Contains);
        r.Method("Remove", &NodeSet::Remove);
        r.Method("Clear", &NodeSet::Clear);
    }
};
} // namespace Game
