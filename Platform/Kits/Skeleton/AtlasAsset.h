#pragma once
// An atlas on its own, for attaching its regions to a skeleton drawn from other data: the atlas text and one
// material per page (the last one serves any further pages). Read once, on first use; a text that cannot be
// read is refused with one error naming the asset, and not read again.

#include "Platform/Kits/Skeleton/Atlas.h"

#include "ScriptAPI/Core/ScriptableObject.h"

#include "Tarvik/Array.h"

namespace ZorvaEngine
{
class Material;
class TextAsset;
} // namespace ZorvaEngine

namespace Zorva::Kits::Skeletons
{
class AtlasAsset : public ZorvaEngine::ScriptableObject
{
    TARVIK_CLASS(AtlasAsset, ZorvaEngine::ScriptableObject)

public:
    AtlasAsset() = default;

    // The atlas, or null (after one logged error) when the text cannot be read.
    Atlas* GetAtlas();
    ZorvaEngine::Material* PrimaryMaterial();

    ZorvaEngine::TextAsset* atlasFile = nullptr;
    Tarvik::Array<ZorvaEngine::Material*>* materials = nullptr;

private:
    Atlas* m_Atlas = nullptr;
    bool m_Refused = false;
};
} // namespace Zorva::Kits::Skeletons
