#pragma once
// Tiles that join up with matching neighbours: one of sixteen sprites picked by a four-bit mask of the
// neighbours that count (1 left, 2 right, 4 up, 8 down).

#include "ScriptAPI/Core/MonoBehaviour.h"

#include "Tarvik/Enumerator.h"
#include "Tarvik/List.h"

namespace ZorvaEngine
{
class GameObject;
class Sprite;
class SpriteRenderer;
} // namespace ZorvaEngine

namespace Game
{
class BoardCell;

class NeighbourSpriteSet : public Tarvik::Object
{
    TARVIK_CLASS(NeighbourSpriteSet, Tarvik::Object)

public:
    // The sprite of the mask; masks outside 1 to 15 answer the mask-0 sprite.
    ZorvaEngine::Sprite* Get(int32_t mask);

    // In their declared order.
    ZorvaEngine::Sprite* up = nullptr;            // 4
    ZorvaEngine::Sprite* down = nullptr;          // 8
    ZorvaEngine::Sprite* left = nullptr;          // 1
    ZorvaEngine::Sprite* right = nullptr;         // 2
    ZorvaEngine::Sprite* leftUp = nullptr;        // 5
    ZorvaEngine::Sprite* rightUp = nullptr;       // 6
    ZorvaEngine::Sprite* leftDown = nullptr;      // 9
    ZorvaEngine::Sprite* rightDown = nullptr;     // 10
    ZorvaEngine::Sprite* upDown = nullptr;        // 12
    ZorvaEngine::Sprite* leftRight = nullptr;     // 3
    ZorvaEngine::Sprite* all = nullptr;           // 15
    ZorvaEngine::Sprite* none = nullptr;          // 0
    ZorvaEngine::Sprite* leftRightDown = nullptr; // 11
    ZorvaEngine::Sprite* leftRightUp = nullptr;   // 7
    ZorvaEngine::Sprite* rightUpDown = nullptr;   // 14
    ZorvaEngine::Sprite* leftUpDown = nullptr;    // 13
};

// A tile joined along the vertical axis to gap neighbours.
class ConnectedSpriteView : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(ConnectedSpriteView, ZorvaEngine::MonoBehaviour)

public:
    // World position (x, y, y + x / 10): tiles further right on a row lie deeper.
    void SetPosition(float x, float y);
    // The board's neighbour list of the tile (null for absent cells): gap cells at positions 1 and 3 count.
    void UpdateSprite(Tarvik::List<BoardCell*>* neighbours);

    ZorvaEngine::SpriteRenderer* spriteRenderer = nullptr;
    ZorvaEngine::Transform* cachedTransform = nullptr;
    NeighbourSpriteSet* spriteSet = nullptr;
};

// A tile joined on every side to walls of its own kind, with a random decoration now and then and idle
// children that wake one at a time while it is shown.
class DecoratedConnectedSpriteView : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(DecoratedConnectedSpriteView, ZorvaEngine::MonoBehaviour)

public:
    // The walls that join up with this tile carry this prefab id.
    static constexpr const char* kIdentifier = "Hedge";
    static constexpr float kDecorationChance = 0.3f;

    // The board's neighbour list of the tile (null for absent cells): walls of the tile's kind count. Each
    // call also starts a further idle routine; a routine ends once the tile is disabled or hidden.
    void UpdateSprite(Tarvik::List<BoardCell*>* neighbours);
    // The mask of the neighbour list.
    static int32_t MaskOf(Tarvik::List<BoardCell*>* neighbours);

    ZorvaEngine::SpriteRenderer* spriteRenderer = nullptr;
    NeighbourSpriteSet* spriteSet = nullptr;
    ZorvaEngine::SpriteRenderer* decorationRenderer = nullptr;
    Tarvik::List<ZorvaEngine::Sprite*>* decorationSprites = nullptr;
    Tarvik::List<ZorvaEngine::GameObject*>* idleObjects = nullptr;

private:
    // Waits 0 to 19 s, then wakes a random idle child every 5 to 19 s.
    Tarvik::Enumerator IdleRoutine();
};
} // namespace Game
