/*
 * Loads one sprite catalog asset from the engine's resources when a SpriteCatalog is constructed,
 * and looks up its entries by name.
 */
#include "game/ui/shop/SpriteCatalog.h"

#include "game/util/GameImage.h"

#include "ScriptAPI/Core/Resources.h"
#include "ScriptAPI/Core/Sprite.h"

#include "Tarvik/Registration.h"
#include "Tarvik/TypeOf.h"

namespace Game
{
SpriteCatalog::SpriteCatalog()
    : asset(Tarvik::As<SpriteCatalogAsset>(
          ZorvaEngine::Resources::Load(Tarvik::String::New(kResourcePath), Tarvik::TypeOf<SpriteCatalogAsset>())))
{
}

// Searches in list order, so the first of several entries with the same name wins. Null entries
// are skipped. A missing asset, a missing list and an unknown name all give null, so callers must
// test the result.
SpriteCatalogEntry* SpriteCatalog::Find(Tarvik::String* name)
{
    for (int32_t i = 0; asset != nullptr && asset->Entries != nullptr && i < asset->Entries->Count(); ++i)
        if (SpriteCatalogEntry* entry = (*asset->Entries)[i])
            if (Tarvik::String::Equals(entry->Name, name))
                return entry;
    return nullptr;
}
} // namespace Game

using namespace Game;

TARVIK_REGISTER(SpriteCatalogEntry, kGameImage, "Game", "SpriteCatalogEntry")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("Sprite", &SpriteCatalogEntry::Sprite);
    r.Field("Name", &SpriteCatalogEntry::Name);
}

TARVIK_REGISTER(SpriteCatalogAsset, kGameImage, "Game", "SpriteCatalogAsset")
{
    r.Field("Entries", &SpriteCatalogAsset::Entries);
}

TARVIK_REGISTER(SpriteCatalog, kGameImage, "Game", "SpriteCatalog")
{
    r.Constructor<>();
    r.Field("asset", &SpriteCatalog::asset);
    r.Method("Find", &SpriteCatalog::Find);
}
