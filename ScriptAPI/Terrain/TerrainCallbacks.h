#pragma once
// ZorvaEngine.Experimental.TerrainAPI.TerrainCallbacks: the class-wide handlers that hear of changed
// heightmap and texture regions. The engine announces a change once per data asset; each terrain that uses
// the data hears it.

#include "ScriptAPI/Core/Rect.h"
#include "ScriptAPI/Terrain/Terrain.h"

#include "Tarvik/Delegate.h"
#include "Tarvik/String.h"

namespace ZorvaEngine::Experimental::TerrainAPI
{
class TerrainCallbacks final : public Tarvik::Object
{
    TARVIK_CLASS(TerrainCallbacks, Tarvik::Object)

public:
    using HeightsChangedBase = Tarvik::Delegate<void(Terrain*, RectInt, bool)>;
    class HeightsChangedHandler;
    using TexelsChangedBase = Tarvik::Delegate<void(Terrain*, Tarvik::String*, RectInt, bool)>;
    class TexelsChangedHandler;

    static void add_heightmapChanged(HeightsChangedHandler* handler);
    static void remove_heightmapChanged(HeightsChangedHandler* handler);
    static void add_textureChanged(TexelsChangedHandler* handler);
    static void remove_textureChanged(TexelsChangedHandler* handler);

    // Engine entry points: nothing without handlers; a null data raises System.NullReferenceException.
    static void InvokeHeightmapChangedCallback(TerrainData* terrainData, RectInt& region, bool synched);
    static void InvokeTextureChangedCallback(TerrainData* terrainData, Tarvik::String* textureName, RectInt& region,
                                             bool synched);

    static HeightsChangedHandler* heightmapChanged;
    static TexelsChangedHandler* textureChanged;
};

class TerrainCallbacks::HeightsChangedHandler final : public HeightsChangedBase
{
    TARVIK_CLASS(HeightsChangedHandler, HeightsChangedBase)
};
class TerrainCallbacks::TexelsChangedHandler final : public TexelsChangedBase
{
    TARVIK_CLASS(TexelsChangedHandler, TexelsChangedBase)
};
} // namespace ZorvaEngine::Experimental::TerrainAPI
