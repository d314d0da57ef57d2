/*
 * Turns one announcement of a changed region into one handler call for each terrain that uses the
 * data asset. The handlers sit in two class-wide delegate slots, which the add and remove methods
 * change. An announcement first tests its slot, then fetches the data's users, then passes each
 * user on with the same region and flag. The registrations expose the slots, the methods and the
 * two delegate types to scripts.
 */
#include "ScriptAPI/Terrain/TerrainCallbacks.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

namespace ZorvaEngine::Experimental::TerrainAPI
{
// Null stands for no handlers. The slots belong to the class and not to a terrain, so whatever is
// added stays until it is removed or the slot is reset.
TerrainCallbacks::HeightsChangedHandler* TerrainCallbacks::heightmapChanged = nullptr;
TerrainCallbacks::TexelsChangedHandler* TerrainCallbacks::textureChanged = nullptr;

void TerrainCallbacks::add_heightmapChanged(HeightsChangedHandler* handler)
{
    Tarvik::AddHandler(heightmapChanged, handler);
}
void TerrainCallbacks::remove_heightmapChanged(HeightsChangedHandler* handler)
{
    Tarvik::RemoveHandler(heightmapChanged, handler);
}
void TerrainCallbacks::add_textureChanged(TexelsChangedHandler* handler)
{
    Tarvik::AddHandler(textureChanged, handler);
}
void TerrainCallbacks::remove_textureChanged(TexelsChangedHandler* handler)
{
    Tarvik::RemoveHandler(textureChanged, handler);
}

namespace
{
Tarvik::Array<Terrain*>* UsersOf(TerrainData* terrainData)
{
    // Covers a null pointer only; for a wrapper whose native data is destroyed, get_users raises
    // the same exception itself.
    if (terrainData == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>("");
    return terrainData->get_users();
}
} // namespace

void TerrainCallbacks::InvokeHeightmapChangedCallback(TerrainData* terrainData, RectInt& region, bool synched)
{
    // This test comes before the look at the data, so a null data raises only while somebody
    // listens.
    if (heightmapChanged == nullptr)
        return;
    Tarvik::Array<Terrain*>* users = UsersOf(terrainData);
    // The users are fetched once, but the slot is read again for each of them. With users A and B
    // and a sole handler that removes itself during A, the slot is null at B and no call is made.
    for (int32_t i = 0; users != nullptr && i < users->Length(); ++i)
        if (HeightsChangedHandler* handler = heightmapChanged) // a handler may remove itself
            handler->Invoke((*users)[i], region, synched);
}

void TerrainCallbacks::InvokeTextureChangedCallback(TerrainData* terrainData, Tarvik::String* textureName,
                                                    RectInt& region, bool synched)
{
    if (textureChanged == nullptr)
        return;
    Tarvik::Array<Terrain*>* users = UsersOf(terrainData);
    // Same loop as for heights, with the slot read anew per user; the texture name is handed
    // through as it came, without a check for null.
    for (int32_t i = 0; users != nullptr && i < users->Length(); ++i)
        if (TexelsChangedHandler* handler = textureChanged)
            handler->Invoke((*users)[i], textureName, region, synched);
}
} // namespace ZorvaEngine::Experimental::TerrainAPI

TARVIK_REGISTER(ZorvaEngine::Experimental::TerrainAPI::TerrainCallbacks, ZorvaEngine::kTerrainModuleImage,
                "ZorvaEngine.Experimental.TerrainAPI", "TerrainCallbacks")
{
    using ZorvaEngine::Experimental::TerrainAPI::TerrainCallbacks;
    r.StaticField("heightmapChanged", &TerrainCallbacks::heightmapChanged);
    r.StaticField("textureChanged", &TerrainCallbacks::textureChanged);
    r.Method("add_heightmapChanged", &TerrainCallbacks::add_heightmapChanged);
    r.Method("remove_heightmapChanged", &TerrainCallbacks::remove_heightmapChanged);
    r.Method("add_textureChanged", &TerrainCallbacks::add_textureChanged);
    r.Method("remove_textureChanged", &TerrainCallbacks::remove_textureChanged);
    r.Method("InvokeHeightmapChangedCallback", &TerrainCallbacks::InvokeHeightmapChangedCallback);
    r.Method("InvokeTextureChangedCallback", &TerrainCallbacks::InvokeTextureChangedCallback);
}
TARVIK_REGISTER_NESTED(ZorvaEngine::Experimental::TerrainAPI::TerrainCallbacks::HeightsChangedHandler,
                       ZorvaEngine::Experimental::TerrainAPI::TerrainCallbacks, ZorvaEngine::kTerrainModuleImage,
                       "HeightsChangedHandler")
{
    // The delegate base supplies Invoke, as the handler class adds no method of its own.
    r.Method("Invoke", &ZorvaEngine::Experimental::TerrainAPI::TerrainCallbacks::HeightsChangedBase::Invoke);
}
TARVIK_REGISTER_NESTED(ZorvaEngine::Experimental::TerrainAPI::TerrainCallbacks::TexelsChangedHandler,
                       ZorvaEngine::Experimental::TerrainAPI::TerrainCallbacks, ZorvaEngine::kTerrainModuleImage,
                       "TexelsChangedHandler")
{
    r.Method("Invoke", &ZorvaEngine::Experimental::TerrainAPI::TerrainCallbacks::TexelsChangedBase::Invoke);
}
