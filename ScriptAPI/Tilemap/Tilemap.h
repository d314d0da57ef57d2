#pragma once
// The tilemap module's script side: the base class of tile assets with the callbacks the native tilemap calls
// when it refreshes a cell, the plain tile asset, the records those callbacks fill, the proxy object that
// stands for the asking tilemap, and the tilemap component's wrapper.

#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/Matrix4x4.h"
#include "ScriptAPI/Core/ScriptableObject.h"
#include "ScriptAPI/Core/Vector2Int.h"
#include "ScriptAPI/Grid/GridLayout.h"

#include "Tarvik/Array.h"

#include <cstdint>

namespace ZorvaEngine
{
class GameObject;
class Sprite;

namespace Tilemaps
{
constexpr const char* kTilemapModuleImage = "ZorvaEngine.TilemapModule.dll";

class ITilemap;

struct TileData
{
    TARVIK_STRUCT(TileData)

    Sprite* m_Sprite;
    Color m_Color;
    Matrix4x4 m_Transform;
    GameObject* m_GameObject;
    int32_t m_Flags;
    int32_t m_ColliderType;
};

struct TileAnimationData
{
    TARVIK_STRUCT(TileAnimationData)

    Tarvik::Array<Sprite*>* m_AnimatedSprites;
    float m_AnimationSpeed;
    float m_AnimationStartTime;
};

class Tilemap final : public GridLayout
{
    TARVIK_CLASS(Tilemap, GridLayout)

public:
    Tilemap() = default;

    void RefreshTile(Vector3Int position);
};

// Handed to every tile callback; `m_Tilemap` is pointed at the asking tilemap by the engine.
class ITilemap final : public Tarvik::Object
{
    TARVIK_CLASS(ITilemap, Tarvik::Object)

public:
    ITilemap() = default;

    Tilemap* m_Tilemap = nullptr;
    static ITilemap* s_Instance;

    // The engine's entry point: the one instance, made anew.
    static ITilemap* CreateInstance();
    void RefreshTile(Vector3Int position);
};

class TileBase : public ScriptableObject
{
    TARVIK_CLASS(TileBase, ScriptableObject)

public:
    TileBase() = default;

    virtual void RefreshTile(Vector3Int position, ITilemap* tilemap);
    virtual void GetTileData(Vector3Int position, ITilemap* tilemap, TileData& tileData);
    TileData GetTileDataCopy(Vector3Int position, ITilemap* tilemap);
    virtual bool GetTileAnimationData(Vector3Int position, ITilemap* tilemap, TileAnimationData& tileAnimationData);
    TileAnimationData GetTileAnimationDataCopy(Vector3Int position, ITilemap* tilemap);
    virtual bool StartUp(Vector3Int position, ITilemap* tilemap, GameObject* gameObject);
};

class Tile : public TileBase
{
    TARVIK_CLASS(Tile, TileBase)

public:
    Tile();

    Sprite* get_sprite() const { return m_Sprite; }
    void set_sprite(Sprite* value) { m_Sprite = value; }
    Color get_color() const { return m_Color; }
    void set_color(Color value) { m_Color = value; }
    Matrix4x4 get_transform() const { return m_Transform; }
    void set_transform(Matrix4x4 value) { m_Transform = value; }
    GameObject* get_gameObject() const { return m_InstancedGameObject; }
    void set_gameObject(GameObject* value) { m_InstancedGameObject = value; }
    int32_t get_flags() const { return m_Flags; }
    void set_flags(int32_t value) { m_Flags = value; }
    int32_t get_colliderType() const { return m_ColliderType; }
    void set_colliderType(int32_t value) { m_ColliderType = value; }

    void GetTileData(Vector3Int position, ITilemap* tilemap, TileData& tileData) override;

    Sprite* m_Sprite = nullptr;
    Color m_Color;
    Matrix4x4 m_Transform;
    GameObject* m_InstancedGameObject = nullptr;
    int32_t m_Flags;
    int32_t m_ColliderType;
};
} // namespace Tilemaps
} // namespace ZorvaEngine
