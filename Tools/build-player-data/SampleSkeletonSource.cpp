#include "Tools/build-player-data/SampleSkeletonSource.h"
#include "Tools/build-player-data/GameSettingsSource.h"

#include "Platform/Kits/Skeleton/SkeletonAnimation.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/ImageConversion.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Transform/Transform.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/TextAsset.h"

#include "Tarvik/String.h"

#include <fstream>
#include <iterator>

namespace
{
std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

template <class T> T* ScriptOf(Object& native)
{
    return Tarvik::As<T>(reinterpret_cast<Tarvik::Object*>(GetOrCreateScriptingWrapper(&native)));
}
} // namespace

SampleSkeleton::~SampleSkeleton()
{
    for (auto it = m_Assets.rbegin(); it != m_Assets.rend(); ++it)
        DestroyObjectHighLevel(*it);
}

Zorva::Kits::Skeletons::SkeletonDataAsset*
SampleSkeleton::MakeAsset(const std::string& content, const std::string& name, Shader* spriteShader,
                          const std::vector<std::pair<int64_t, Object*>>& scripts, std::vector<Object*>& objects,
                          std::string& error)
{
    MonoScript* assetScript = FindScript(scripts, "Zorva.Kits.Skeletons.SkeletonDataAsset");
    if (assetScript == nullptr || spriteShader == nullptr)
    {
        error = "the skeleton data asset script or the sprite shader is missing";
        return nullptr;
    }
    const std::string folder = content + "/skeletons/";
    TextAsset* texts[2] = {};
    const std::string names[2] = {name + ".json", name + ".atlas"};
    for (int i = 0; i < 2; ++i)
    {
        const std::vector<uint8_t> bytes = ReadBytes(folder + names[i]);
        if (bytes.empty())
        {
            error = "cannot read " + folder + names[i];
            return nullptr;
        }
        texts[i] = CreateObjectFromCode<TextAsset>();
        m_Assets.push_back(texts[i]);
        texts[i]->SetName(names[i].c_str());
        texts[i]->SetScript(core::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        objects.push_back(texts[i]);
    }
    const std::vector<uint8_t> png = ReadBytes(folder + name + ".png");
    Texture2D* page = CreateObjectFromCode<Texture2D>();
    m_Assets.push_back(page);
    page->SetName((name + ".png").c_str());
    if (png.empty() || !LoadImageIntoTexture(*page, png.data(), png.size(), false))
    {
        error = "cannot read " + folder + name + ".png";
        return nullptr;
    }
    page->SetFilterMode(0);
    objects.push_back(page);
    Material* material = Material::CreateMaterial(spriteShader, 0);
    m_Assets.push_back(material);
    material->SetName(name.c_str());
    // The shader is not parsed here: the page goes into the saved properties directly.
    material->GetSavedProperties().m_TexEnvs[GetPropertyID("_MainTex")].m_Texture.SetInstanceID(page->GetInstanceID());
    objects.push_back(material);

    // The data asset: a scriptable object's host, its instance made as a scriptable object's creation makes it.
    assetScript->Rebuild();
    ScriptingClassPtr assetClass = assetScript->GetScriptClass();
    MonoBehaviour* assetHost = CreateObjectFromCode<MonoBehaviour>();
    m_Assets.push_back(assetHost);
    assetHost->GetManagedMonoReference().SetScriptInstanceIDInternal(assetScript->GetInstanceID());
    assetHost->GetManagedMonoReference().RebuildInstanceBase(*assetHost, assetClass, nullptr);
    auto* asset = Tarvik::As<Zorva::Kits::Skeletons::SkeletonDataAsset>(
        reinterpret_cast<Tarvik::Object*>(assetHost->GetInstance()));
    if (asset == nullptr)
    {
        error = "no skeleton data asset instance";
        return nullptr;
    }
    assetHost->SetName(name.c_str());
    asset->skeletonJSON = ScriptOf<ZorvaEngine::TextAsset>(*texts[0]);
    asset->atlasText = ScriptOf<ZorvaEngine::TextAsset>(*texts[1]);
    asset->materials = Tarvik::Array<ZorvaEngine::Material*>::New(1);
    (*asset->materials)[0] = ScriptOf<ZorvaEngine::Material>(*material);
    asset->scale = 0.01f;
    objects.push_back(assetHost);
    return asset;
}

bool SampleSkeleton::Add(const std::string& content, Shader* spriteShader,
                         const std::vector<std::pair<int64_t, Object*>>& scripts, std::vector<Object*>& objects,
                         std::string& error)
{
    MonoScript* componentScript = FindScript(scripts, "Zorva.Kits.Skeletons.SkeletonAnimation");
    if (componentScript == nullptr)
    {
        error = "the skeleton component script is missing";
        return false;
    }
    Zorva::Kits::Skeletons::SkeletonDataAsset* asset =
        MakeAsset(content, "unit", spriteShader, scripts, objects, error);
    if (asset == nullptr)
        return false;

    GameObject& unit = CreateGameObject("SkeletonUnit", "Transform", nullptr);
    Transform& transform = *unit.QueryComponent<Transform>();
    transform.SetLocalPosition(Vector3f(sample_skeleton::kX, sample_skeleton::kY, 0));
    objects.push_back(&unit);
    objects.push_back(&transform);
    Component* renderer = AddComponent(unit, TypeOf<MeshRenderer>(), nullptr, nullptr);
    Component* behaviour = AddComponent(unit, TypeOf<MonoBehaviour>(), nullptr, nullptr);
    if (renderer == nullptr || behaviour == nullptr)
    {
        error = "cannot add the skeleton's renderer and component";
        return false;
    }
    objects.push_back(renderer);
    MonoBehaviour& host = *static_cast<MonoBehaviour*>(behaviour);
    host.GetManagedMonoReference().SetScriptInstanceIDInternal(componentScript->GetInstanceID());
    componentScript->Rebuild();
    ScriptingClassPtr klass = componentScript->GetScriptClass();
    ScriptingObjectPtr instance = klass != nullptr ? NewObjectConstructedLogged(klass) : nullptr;
    if (instance == nullptr)
    {
        error = "no skeleton component instance";
        return false;
    }
    host.GetManagedMonoReference().RebuildInstanceBase(host, klass, instance);
    auto* component =
        Tarvik::As<Zorva::Kits::Skeletons::SkeletonAnimation>(reinterpret_cast<Tarvik::Object*>(instance));
    component->skeletonDataAsset = asset;
    component->AnimationName = Tarvik::String::New("base");
    component->loop = true;
    objects.push_back(behaviour);
    return true;
}
