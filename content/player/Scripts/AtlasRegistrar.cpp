// The sample's atlas registrar: when it awakes it registers its sprite atlas with the sprite atlas manager,
// as a game does with an atlas it has loaded. The sprites packed into the atlas have no texture until then,
// and the images showing them wait for it.
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/SpriteAtlas.h"

#include "Tarvik/Registration.h"

namespace Sample
{
class AtlasRegistrar : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(AtlasRegistrar, ZorvaEngine::MonoBehaviour)

public:
    void Awake()
    {
        if (ZorvaEngine::Object::op_Implicit(atlas))
            ZorvaEngine::U2D::SpriteAtlasManager::Register(atlas);
    }

    ZorvaEngine::U2D::SpriteAtlas* atlas = nullptr;
};
} // namespace Sample

TARVIK_REGISTER(Sample::AtlasRegistrar, "SampleScripts.dll", "Sample", "AtlasRegistrar")
{
    r.Field("atlas", &Sample::AtlasRegistrar::atlas);
    r.Method("Awake", &Sample::AtlasRegistrar::Awake);
}
