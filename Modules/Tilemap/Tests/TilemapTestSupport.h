#pragma once
// Tilemaps in tests: a tilemap on a game object under an optional grid, sprites to put in cells, the messages
// the tilemap sends (recorded by a component on its game object) and cells placed as loading places them.

#include "Modules/Grid/Grid.h"
#include "Modules/Tilemap/Tilemap.h"
#include "Runtime/2D/Tests/SpriteTestSupport.h"

#include <string>
#include <vector>

namespace tilemaptest
{
// One message as the recorder saw it: "changed 7", "pre 1,2,0 0x10000", "tile 1,2,0 0x40000".
std::vector<std::string>& Messages();

class TilemapTest : public spritetest::SpriteTest
{
protected:
    void TearDown() override;

    // A tilemap on its own game object, under a new grid's object unless told otherwise; the recorder on it.
    Tilemap& MakeTilemap(bool withGrid = true);
    Grid* GetGrid() { return m_Grid; }
    // A 4x4 sprite of its own texture.
    Sprite* MakeSprite();
    // A tile as a loaded file holds it: asset index and the three shared entries.
    Tile& PlaceTile(Tilemap& tilemap, const Vector3Int& cell, const ColorRGBAf& color = ColorRGBAf(1, 1, 1, 1),
                    InstanceID sprite = kInstanceIDNone);

    std::vector<GameObject*> m_Made;
    Grid* m_Grid = nullptr;
};
} // namespace tilemaptest
