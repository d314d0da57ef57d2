#pragma once
// The shop's pictures by name: an asset of (name, sprite) entries loaded from the resources once, asked by
// exact, case-sensitive name. The cards take it from the project container on first use.

#include "ScriptAPI/Core/ScriptableObject.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/List.h"
#include "Tarvik/String.h"

namespace ZorvaEngine
{
class Sprite;
}

namespace Game
{
class SpriteCatalogEntry final : public Tarvik::Object
{
    TARVIK_CLASS(SpriteCatalogEntry, Tarvik::Object)

public:
    ZorvaEngine::Sprite* Sprite = nullptr;
    Tarvik::String* Name = nullptr;
};

class SpriteCatalogAsset final : public ZorvaEngine::ScriptableObject
{
    TARVIK_CLASS(SpriteCatalogAsset, ZorvaEngine::ScriptableObject)

public:
    SpriteCatalogAsset() : Entries(Tarvik::New<Tarvik::List<SpriteCatalogEntry*>>()) {}

    Tarvik::List<SpriteCatalogEntry*>* Entries = nullptr;
};

class SpriteCatalog final : public Tarvik::Object
{
    TARVIK_CLASS(SpriteCatalog, Tarvik::Object)

public:
    static constexpr const char* kResourcePath = "Settings/ShopSprites";

    // The asset at the resource path; none when the resources hold none.
    SpriteCatalog();
    explicit SpriteCatalog(SpriteCatalogAsset* catalogAsset) : asset(catalogAsset) {}

    // The first entry of that name, or null.
    SpriteCatalogEntry* Find(Tarvik::String* name);

    SpriteCatalogAsset* asset = nullptr;
};
} // namespace Game
