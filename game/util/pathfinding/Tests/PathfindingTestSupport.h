#pragma once
// Shared by the path search tests: map cells that an agent may enter up to its climbing height, heap items
// with a key, and maps drawn as text rows.

#include "game/util/pathfinding/Array2D.h"
#include "game/util/pathfinding/GridPathFinder.h"
#include "game/util/pathfinding/IHeapSlot.h"
#include "game/util/pathfinding/IPassable.h"

#include "Tests/Support/ScriptingTestSupport.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Generic.h"
#include "Tarvik/Registration.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace pathtest
{
// A cell of height `height`; an agent climbs up to its own number.
class Cell final : public Tarvik::Object, public Game::IPassable<int32_t>
{
    TARVIK_CLASS(Cell, Tarvik::Object)

public:
    bool IsPassableFor(int32_t agent) override
    {
        ++asked;
        return height <= agent;
    }
    int32_t height = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t asked = 0;
};

class Item final : public Tarvik::Object, public Game::IHeapSlot
{
    TARVIK_CLASS(Item, Tarvik::Object)

public:
    int32_t get_SlotIndex() override { return slot; }
    void set_SlotIndex(int32_t value) override { slot = value; }
    int32_t key = 0;
    int32_t slot = 0;
    int32_t id = 0;
};

class ItemOrder final : public Tarvik::Object, public Tarvik::IComparer<Item*>
{
    TARVIK_CLASS(ItemOrder, Tarvik::Object)

public:
    int32_t Compare(Item* a, Item* b) override { return a->key < b->key ? -1 : (a->key > b->key ? 1 : 0); }
};

using Finder = Game::GridPathFinder<Cell*, int32_t>;
using Map = Game::Array2D<Cell*>;

// Rows of the drawing are y = 0 upward; each character is the cell's height ('#' is 9).
inline Map* MapOf(const std::vector<std::string>& rows)
{
    const auto width = static_cast<int32_t>(rows.at(0).size());
    const auto height = static_cast<int32_t>(rows.size());
    Map* map = Tarvik::New<Map>(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
        {
            auto* cell = Tarvik::New<Cell>();
            const char c = rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
            cell->height = c == '#' ? 9 : c - '0';
            cell->x = x;
            cell->y = y;
            map->Set(x, y, cell);
        }
    return map;
}

inline Map* OpenMap(int32_t width, int32_t height)
{
    return MapOf(
        std::vector<std::string>(static_cast<std::size_t>(height), std::string(static_cast<std::size_t>(width), '0')));
}

// "(x,y) (x,y) ..." of a path; "none" for an absent one.
inline std::string Cells(Tarvik::List<Cell*>* path)
{
    if (path == nullptr)
        return "none";
    std::string out;
    for (Cell* cell : *path)
        out += (out.empty() ? "(" : " (") + std::to_string(cell->x) + "," + std::to_string(cell->y) + ")";
    return out;
}

inline std::string RaisedBy(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const Tarvik::ThrownException& e)
    {
        return e.Get()->GetClass()->Name();
    }
    return "";
}

class PathTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { scriptingtest::StartScriptRuntime(); }
};
} // namespace pathtest
