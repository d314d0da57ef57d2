#include "Platform/Kits/Skeleton/AtlasAsset.h"

#include "Platform/Kits/Skeleton/SkeletonDataAsset.h"

#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/SerializationAttributes.h"
#include "ScriptAPI/Core/TextAsset.h"

#include "Tarvik/Registration.h"

#include <string>

namespace Zorva::Kits::Skeletons
{
Atlas* AtlasAsset::GetAtlas()
{
    if (m_Atlas != nullptr || m_Refused)
        return m_Atlas;
    std::string error = "atlasFile: no text asset";
    if (atlasFile != nullptr)
    {
        Tarvik::Utf8Text text(atlasFile->get_text());
        m_Atlas = Atlas::Read(text.View(), error);
    }
    if (m_Atlas == nullptr)
    {
        m_Refused = true;
        const std::string message =
            "Atlas asset '" + std::string(Tarvik::Utf8Text(get_name()).View()) + "' refused: " + error;
        ZorvaEngine::Debug::LogError(Tarvik::String::New(message), this);
        return nullptr;
    }
    AssignPageMaterials(m_Atlas, materials);
    return m_Atlas;
}

ZorvaEngine::Material* AtlasAsset::PrimaryMaterial()
{
    return materials != nullptr && materials->Length() > 0 ? (*materials)[0] : nullptr;
}
} // namespace Zorva::Kits::Skeletons

TARVIK_REGISTER(Zorva::Kits::Skeletons::AtlasAsset, Zorva::Kits::kImage, "Zorva.Kits.Skeletons", "AtlasAsset")
{
    using Zorva::Kits::Skeletons::AtlasAsset;
    using ZorvaEngine::SerializeField;
    r.Field("atlasFile", &AtlasAsset::atlasFile).Attribute<SerializeField>();
    r.Field("materials", &AtlasAsset::materials).Attribute<SerializeField>();
    r.Method("GetAtlas", &AtlasAsset::GetAtlas);
}
