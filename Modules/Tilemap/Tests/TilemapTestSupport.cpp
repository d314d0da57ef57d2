/*
 * Builds the small scenes the tilemap tests run on and keeps a text log of the messages a tilemap
 * sends. MakeTilemap puts a recorder component beside the tilemap, and the recorder turns each
 * message into a line in one static list that tests read through Messages. Objects made on the way
 * are remembered in m_Made, and TearDown destroys them and empties the list before the base
 * fixture shuts down.
 */
#include "Modules/Tilemap/Tests/TilemapTestSupport.h"

#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageHandler.h"

#include <cstdio>

// Records the tilemap messages its game object receives.
class TilemapMessageRecorder : public Component
{
    ZORVA_DECLARE_OBJECT(TilemapMessageRecorder, Component)
public:
    TilemapMessageRecorder(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}
    static void InitializeClass()
    {
        RegisterMessageCallback<&TilemapMessageRecorder::OnChanged>(kOnTilemapChanged);
        // The two per-cell messages carry a pointer to a struct, so they use raw callbacks that
        // unpack it, unlike the typed int callback above.
        MessageHandler::Get().SetClassMessageCallback(TypeOf<TilemapMessageRecorder>(), kOnTilemapTilePreChange,
                                                      &OnPreChange, nullptr);
        MessageHandler::Get().SetClassMessageCallback(TypeOf<TilemapMessageRecorder>(), kOnTilemapTileChanged,
                                                      &OnTileChanged, nullptr);
    }
    void OnChanged(int bits) { tilemaptest::Messages().push_back("changed " + std::to_string(bits)); }
    static void Record(const char* what, MessageData& data)
    {
        // The struct lives on the sender's stack, so it is formatted at once and the pointer is
        // not kept.
        const TilemapTileChange& change = *data.GetData<const TilemapTileChange*>();
        char line[96];
        std::snprintf(line, sizeof(line), "%s %d,%d,%d 0x%x", what, change.position.x, change.position.y,
                      change.position.z, change.flags);
        tilemaptest::Messages().push_back(line);
    }
    static void OnPreChange(Object*, int, MessageData& data) { Record("pre", data); }
    static void OnTileChanged(Object*, int, MessageData& data) { Record("tile", data); }
};
ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(TilemapMessageRecorder, 980601, kTypeNoFlags,
                                      &TilemapMessageRecorder::InitializeClass, nullptr, nullptr)
ZORVA_REGISTER_TEST_CLASS(TilemapMessageRecorder)

namespace tilemaptest
{
std::vector<std::string>& Messages()
{
    // The list outlives each test, which is why both MakeTilemap and TearDown clear it.
    static std::vector<std::string> messages;
    return messages;
}

void TilemapTest::TearDown()
{
    // Goes from newest to oldest, so later objects are gone before the ones they were built after.
    for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
        DestroyGameObject(**it);
    m_Made.clear();
    m_Grid = nullptr;
    Messages().clear();
    SpriteTest::TearDown();
}

Tilemap& TilemapTest::MakeTilemap(bool withGrid)
{
    GameObject* parent = nullptr;
    if (withGrid)
    {
        parent = &NewGameObject("Grid");
        m_Made.push_back(parent);
        m_Grid = &AddComponent<Grid>(*parent);
    }
    GameObject& go = NewGameObject("Tilemap");
    if (parent != nullptr)
        SetParent(go, parent);
    else
        m_Made.push_back(&go);
    // Added before the tilemap, so the recorder is already listening when the tilemap wakes up.
    // The messages from that moment are dropped below, and tests start with an empty list.
    AddComponent<TilemapMessageRecorder>(go);
    Tilemap& tilemap = AddComponent<Tilemap>(go);
    Messages().clear();
    return tilemap;
}

Sprite* TilemapTest::MakeSprite()
{
    return NewSprite(NewOpaqueTexture(4, 4), Rectf(0, 0, 4, 4), Vector2f(0.5f, 0.5f), 4.0f);
}

Tile& TilemapTest::PlaceTile(Tilemap& tilemap, const Vector3Int& cell, const ColorRGBAf& color, InstanceID sprite)
{
    Tile& tile = tilemap.GetTiles()[cell];
    // Index 0 is set without adding to the asset array. While that array is empty, a refresh of
    // the cell finds no asset and clears its data.
    tile.m_TileIndex = 0;
    tile.m_TileColorIndex = tilemap.AddColor(color);
    tile.m_TileMatrixIndex = tilemap.AddMatrix(Matrix4x4f::identity);
    tile.m_TileSpriteIndex = sprite != kInstanceIDNone ? tilemap.AddSprite(sprite) : kNoTileEntry;
    return tile;
}
} // namespace tilemaptest
