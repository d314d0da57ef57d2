#pragma once
// Tilemaps in tests: a tilemap on a game object under an optional grid, sprites to put in cells, the messages
// the tilemap sends (recorded by a component on its game object) and cells placed as loading places them.

#include "Modules/Grid/Grid.h"
#include "Modules/Tilemap/Tilemap.h"
#include "Runtime/2D/Tests/SpriteTestSupport.h"
#include "Tests/Support/InjectedClockTime.h"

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
// The same with a time manager on an injected clock, whose frames the test moves on.
class TilemapClockTest : public TilemapTest
{
protected:
    void SetUp() override
    {
        TilemapTest::SetUp();
        m_Time = m_Clock.Install();
    }
    void TearDown() override
    {
        m_Clock.Remove();
        TilemapTest::TearDown();
    }
    void NextFrames(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            InjectedClockTime::Advance(1);
            m_Time->Update();
        }
    }

    InjectedClockTime m_Clock;
    TimeManager* m_Time = nullptr;
};
} // namespace tilemaptest
