#pragma once
// An atlas as an asset made at run time from exported files: the atlas text and the page images as textures,
// each page drawn with a copy of one source material (its shader and properties) carrying the page's texture.
// A page is matched to the texture of its image's file name, with or without the extension. The atlas text
// and the textures are outside data: text that does not read, or a page without its texture, refuses the
// files with one error naming the asset, and no asset is made.

#include "Platform/Kits/Skeleton/Atlas.h"

#include "ScriptAPI/Core/ScriptableObject.h"

#include "Tarvik/Array.h"

namespace ZorvaEngine
{
class Material;
class TextAsset;
class Texture2D;
} // namespace ZorvaEngine

namespace Zorva::Kits::Skeletons
{
class AtlasAsset : public ZorvaEngine::ScriptableObject
{
    TARVIK_CLASS(AtlasAsset, ZorvaEngine::ScriptableObject)

public:
    AtlasAsset() = default;

    // The asset, or null after one logged error. With `initialize` the atlas is read at once (a refusal then
    // also gives null); without, on first use.
    static AtlasAsset* CreateRuntimeInstance(ZorvaEngine::TextAsset* atlasText,
                                             Tarvik::Array<ZorvaEngine::Texture2D*>* textures,
                                             ZorvaEngine::Material* materialPropertySource, bool initialize);

    // The atlas and one material per page, made on first use; null (after one logged error) when refused.
    Atlas* GetAtlas();
    Tarvik::Array<ZorvaEngine::Material*>* get_Materials() { return materials; }
    void Clear();

    ZorvaEngine::TextAsset* atlasFile = nullptr;
    Tarvik::Array<ZorvaEngine::Texture2D*>* textures = nullptr;
    ZorvaEngine::Material* materialPropertySource = nullptr;
    Tarvik::Array<ZorvaEngine::Material*>* materials = nullptr;

private:
    Atlas* m_Atlas = nullptr;
    bool m_Refused = false;
};
} // namespace Zorva::Kits::Skeletons
