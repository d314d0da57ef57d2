/*
 * Carries tile refresh requests from scripts to the native tilemap and supplies the default
 * answers tiles give when asked for their data. A request passes from TileBase through the
 * ITilemap proxy to Tilemap, which makes the engine call. In the other direction, callbacks fill
 * TileData and TileAnimationData records, whose layout is checked at compile time against the
 * engine's structs.
 */
#include "ScriptAPI/Tilemap/Tilemap.h"

#include "Runtime/Export/Tilemap/TilemapBindings.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/Core/Sprite.h"

#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"

#include <cstddef>

namespace ZorvaEngine
{
namespace Tilemaps
{
// The engine reads and fills these records by address.
static_assert(offsetof(TileData, m_Sprite) == offsetof(ScriptTileData, sprite));
static_assert(offsetof(TileData, m_Color) == offsetof(ScriptTileData, color));
static_assert(offsetof(TileData, m_Transform) == offsetof(ScriptTileData, transform));
static_assert(offsetof(TileData, m_GameObject) == offsetof(ScriptTileData, gameObject));
static_assert(offsetof(TileData, m_Flags) == offsetof(ScriptTileData, flags));
static_assert(offsetof(TileData, m_ColliderType) == offsetof(ScriptTileData, colliderType));
static_assert(sizeof(TileData) == sizeof(ScriptTileData));
static_assert(offsetof(TileAnimationData, m_AnimatedSprites) == offsetof(ScriptTileAnimationData, animatedSprites));
static_assert(offsetof(TileAnimationData, m_AnimationSpeed) == offsetof(ScriptTileAnimationData, animationSpeed));
static_assert(offsetof(TileAnimationData, m_AnimationStartTime) ==
              offsetof(ScriptTileAnimationData, animationStartTime));
static_assert(sizeof(Vector3Int) == sizeof(::Vector3Int));

namespace
{
Tarvik::InternalCall<Tilemap_RefreshTile_Injected_Function>
    s_RefreshTile("ZorvaEngine.Tilemaps.Tilemap::RefreshTile_Injected(ZorvaEngine.Vector3Int&)");
} // namespace

ITilemap* ITilemap::s_Instance = nullptr;

void Tilemap::RefreshTile(Vector3Int position)
{
    // The engine takes the position by reference, so the address of the by-value parameter is
    // passed, valid only until this method returns. The cast to the engine's type relies on the
    // Vector3Int size check above.
    s_RefreshTile(ToScriptingObject(this), reinterpret_cast<const ::Vector3Int*>(&position));
}

ITilemap* ITilemap::CreateInstance()
{
    // Each call replaces the shared proxy with a new one whose m_Tilemap is null, so RefreshTile
    // on it throws until that field is set. A pointer kept from an earlier call still refers to
    // the earlier object.
    s_Instance = Tarvik::New<ITilemap>();
    return s_Instance;
}

void ITilemap::RefreshTile(Vector3Int position)
{
    if (m_Tilemap == nullptr)
        Tarvik::detail::ThrowNullReference();
    m_Tilemap->RefreshTile(position);
}

// By default only the given cell is refreshed. A tile whose look depends on its neighbours can
// override this and refresh their cells too.
void TileBase::RefreshTile(Vector3Int position, ITilemap* tilemap)
{
    if (tilemap == nullptr)
        Tarvik::detail::ThrowNullReference();
    tilemap->RefreshTile(position);
}

// Leaves the record as the caller passed it, so a subclass with something to show must override
// this.
void TileBase::GetTileData(Vector3Int, ITilemap*, TileData&) {}

TileData TileBase::GetTileDataCopy(Vector3Int position, ITilemap* tilemap)
{
    TileData data{};
    // This call is virtual: a Tile fills in its own values, while a plain TileBase returns the
    // initial record unchanged.
    GetTileData(position, tilemap, data);
    return data;
}

// False says that no animation data was filled in. Tile does not override this, so it gives the
// same answer.
bool TileBase::GetTileAnimationData(Vector3Int, ITilemap*, TileAnimationData&)
{
    return false;
}

TileAnimationData TileBase::GetTileAnimationDataCopy(Vector3Int position, ITilemap* tilemap)
{
    TileAnimationData data{};
    // The bool result is dropped, so for a tile without animation the caller just gets the initial
    // record.
    GetTileAnimationData(position, tilemap, data);
    return data;
}

bool TileBase::StartUp(Vector3Int, ITilemap*, GameObject*)
{
    return false;
}

// A new tile is white and untransformed, with flags and collider type both 1. The two pointers
// start null through their initialisers in the class, but the two integers have none, so this list
// must set them.
Tile::Tile() : m_Color(1, 1, 1, 1), m_Transform(Matrix4x4::get_identity()), m_Flags(1), m_ColliderType(1) {}

// Position and tilemap are ignored, so one asset gives the same answer for each cell that uses it.
// The whole record is overwritten.
void Tile::GetTileData(Vector3Int, ITilemap*, TileData& tileData)
{
    tileData.m_Sprite = m_Sprite;
    tileData.m_Color = m_Color;
    tileData.m_Transform = m_Transform;
    tileData.m_GameObject = m_InstancedGameObject;
    tileData.m_Flags = m_Flags;
    tileData.m_ColliderType = m_ColliderType;
}
} // namespace Tilemaps
} // namespace ZorvaEngine

using namespace ZorvaEngine::Tilemaps;

TARVIK_REGISTER(TileData, kTilemapModuleImage, "ZorvaEngine.Tilemaps", "TileData")
{
    r.Field("m_Sprite", &TileData::m_Sprite);
    r.Field("m_Color", &TileData::m_Color);
    r.Field("m_Transform", &TileData::m_Transform);
    r.Field("m_GameObject", &TileData::m_GameObject);
    r.Field("m_Flags", &TileData::m_Flags);
    r.Field("m_ColliderType", &TileData::m_ColliderType);
}

TARVIK_REGISTER(TileAnimationData, kTilemapModuleImage, "ZorvaEngine.Tilemaps", "TileAnimationData")
{
    r.Field("m_AnimatedSprites", &TileAnimationData::m_AnimatedSprites);
    r.Field("m_AnimationSpeed", &TileAnimationData::m_AnimationSpeed);
    r.Field("m_AnimationStartTime", &TileAnimationData::m_AnimationStartTime);
}

TARVIK_REGISTER(ZorvaEngine::Tilemaps::Tilemap, kTilemapModuleImage, "ZorvaEngine.Tilemaps", "Tilemap")
{
    r.Method("RefreshTile", &ZorvaEngine::Tilemaps::Tilemap::RefreshTile);
}

TARVIK_REGISTER(ITilemap, kTilemapModuleImage, "ZorvaEngine.Tilemaps", "ITilemap")
{
    r.Field("m_Tilemap", &ITilemap::m_Tilemap);
    r.StaticField("s_Instance", &ITilemap::s_Instance);
    r.Method("CreateInstance", &ITilemap::CreateInstance);
    r.Method("RefreshTile", &ITilemap::RefreshTile);
}

TARVIK_REGISTER(TileBase, kTilemapModuleImage, "ZorvaEngine.Tilemaps", "TileBase")
{
    r.Method("RefreshTile", &TileBase::RefreshTile);
    r.Method("GetTileData", &TileBase::GetTileData);
    r.Method("GetTileDataCopy", &TileBase::GetTileDataCopy);
    r.Method("GetTileAnimationData", &TileBase::GetTileAnimationData);
    r.Method("GetTileAnimationDataCopy", &TileBase::GetTileAnimationDataCopy);
    r.Method("StartUp", &TileBase::StartUp);
}

// GetTileData is the only callback listed because it is the only one Tile overrides; the rest are
// registered on TileBase.
TARVIK_REGISTER(ZorvaEngine::Tilemaps::Tile, kTilemapModuleImage, "ZorvaEngine.Tilemaps", "Tile")
{
    using ZorvaEngine::Tilemaps::Tile;
    r.Field("m_Sprite", &Tile::m_Sprite);
    r.Field("m_Color", &Tile::m_Color);
    r.Field("m_Transform", &Tile::m_Transform);
    r.Field("m_InstancedGameObject", &Tile::m_InstancedGameObject);
    r.Field("m_Flags", &Tile::m_Flags);
    r.Field("m_ColliderType", &Tile::m_ColliderType);
    r.Method("get_sprite", &Tile::get_sprite);
    r.Method("set_sprite", &Tile::set_sprite);
    r.Method("get_color", &Tile::get_color);
    r.Method("set_color", &Tile::set_color);
    r.Method("get_transform", &Tile::get_transform);
    r.Method("set_transform", &Tile::set_transform);
    r.Method("get_gameObject", &Tile::get_gameObject);
    r.Method("set_gameObject", &Tile::set_gameObject);
    r.Method("get_flags", &Tile::get_flags);
    r.Method("set_flags", &Tile::set_flags);
    r.Method("get_colliderType", &Tile::get_colliderType);
    r.Method("set_colliderType", &Tile::set_colliderType);
    r.Method("GetTileData", &Tile::GetTileData);
}
