#pragma once
// The asset a skeleton component draws from: the skeleton file's JSON text, the atlas text and one material
// per atlas page (the last one serves any further pages), with the scale from the file's units to the scene's.
// The data is read once, on first use, and kept; a file that cannot be read is refused with one error naming
// the asset and the field at fault, and is not read again.

#include "Platform/Kits/Skeleton/Atlas.h"
#include "Platform/Kits/Skeleton/SkeletonData.h"

#include "ScriptAPI/Core/ScriptableObject.h"

#include "Tarvik/Array.h"

#include <string>

namespace ZorvaEngine
{
class Material;
class TextAsset;
} // namespace ZorvaEngine

namespace Zorva::Kits::Skeletons
{
class AtlasAsset;

struct LoadedSkeleton
{
    SkeletonData* data = nullptr;
    Atlas* atlas = nullptr;
};

// Reads the atlas and the skeleton over it and gives the pages their materials; on failure the error reads
// "<what>: <field>: <why>" and nothing is returned.
LoadedSkeleton LoadSkeleton(std::string_view json, std::string_view atlasText,
                            Tarvik::Array<ZorvaEngine::Material*>* materials, float scale, std::string& error);

class SkeletonDataAsset : public ZorvaEngine::ScriptableObject
{
    TARVIK_CLASS(SkeletonDataAsset, ZorvaEngine::ScriptableObject)

public:
    SkeletonDataAsset() = default;

    // A data asset made at run time over an exported skeleton file and a run-time atlas asset; null when the
    // atlas was refused (it logged why). With `initialize` the data is read at once (a refusal logs one error).
    static SkeletonDataAsset* CreateRuntimeInstance(ZorvaEngine::TextAsset* skeletonJson, AtlasAsset* atlasAsset,
                                                    bool initialize, float scale);

    // The data, read on first use; null (after one logged error) when the files cannot be read.
    SkeletonData* GetSkeletonData(bool quiet);
    Atlas* GetAtlas() { return m_Atlas; }
    // Forgets what was read, so that the next use reads the files again.
    void Clear();

    ZorvaEngine::TextAsset* skeletonJSON = nullptr;
    ZorvaEngine::TextAsset* atlasText = nullptr;
    Tarvik::Array<ZorvaEngine::Material*>* materials = nullptr;
    float scale = 0.01f;

private:
    SkeletonData* m_Data = nullptr;
    Atlas* m_Atlas = nullptr;
    bool m_Refused = false;
};
} // namespace Zorva::Kits::Skeletons
