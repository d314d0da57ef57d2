/*
 * Makes the building blocks of the sample scenes (camera, flat textures and sprites, quads, mesh
 * objects, skeleton characters) and, in SampleSkeleton, the skeleton data asset with the unit that
 * plays it. The free functions append what they create to `objects`, and assets also to `made`,
 * which the caller destroys. SampleSkeleton instead keeps its assets in m_Assets and destroys them
 * itself, so it has to outlive every use of the pointers it put into `objects`. Add first has
 * MakeAsset load the files and then hangs the result on a new game object. Failures come back as
 * null or false, with earlier objects still in the lists.
 */
#include "Tools/build-player-data/SampleSkeletonSource.h"
#include "Tools/build-player-data/GameSettingsSource.h"

#include "Tools/build-player-data/ScriptComponentSource.h"

#include "Platform/Kits/Skeleton/SkeletonAnimation.h"
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/ImageConversion.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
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
// A file that cannot be opened gives an empty vector, just like an empty file, so callers take
// empty as unreadable. Binary mode keeps line ends and PNG bytes unchanged.
std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
} // namespace

bool AddSampleCamera(const char* name, float size, const float (&background)[3], std::vector<Object*>& objects,
                     std::string& error)
{
    GameObject& cameraObject = CreateGameObject(name, "Transform", nullptr);
    cameraObject.SetTag(5);
    Transform& cameraTransform = *cameraObject.QueryComponent<Transform>();
    // Unrotated, the camera looks along +z, so what lies in the z 0 plane and faces -z is in front
    // of it.
    cameraTransform.SetLocalPosition(Vector3f(0.0f, 0.0f, -10.0f));
    objects.push_back(&cameraObject);
    objects.push_back(&cameraTransform);
    auto* camera = static_cast<Camera*>(AddComponent(cameraObject, TypeOf<Camera>(), nullptr, nullptr));
    if (camera == nullptr)
    {
        error = std::string("cannot add the camera ") + name;
        return false;
    }
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(size);
    camera->SetClearFlags(Camera::kSolidColor);
    camera->SetBackgroundColor(ColorRGBAf(background[0], background[1], background[2], 1.0f));
    objects.push_back(camera);
    return true;
}

// Only the data asset is set on the component; no animation is chosen here, whereas
// SampleSkeleton::Add picks "base" and loops it. The renderer gets no material here either.
GameObject* AddSkeletonCharacter(const char* name, float x, float y, Zorva::Kits::Skeletons::SkeletonDataAsset* asset,
                                 MonoScript& skeletonScript, std::vector<Object*>& objects, std::string& error)
{
    GameObject& go = CreateGameObject(name, "Transform", nullptr);
    Transform& transform = *go.QueryComponent<Transform>();
    transform.SetLocalPosition(Vector3f(x, y, 0));
    objects.push_back(&go);
    objects.push_back(&transform);
    Component* renderer = AddComponent(go, TypeOf<MeshRenderer>(), nullptr, nullptr);
    if (renderer == nullptr)
    {
        error = std::string("cannot add the renderer of ") + name;
        return nullptr;
    }
    objects.push_back(renderer);
    auto* skeleton = AddScript<Zorva::Kits::Skeletons::SkeletonAnimation>(go, skeletonScript, objects, error);
    if (skeleton == nullptr)
        return nullptr;
    skeleton->skeletonDataAsset = asset;
    return &go;
}

Mesh* MakeSampleQuadMesh(const char* name, float side, std::vector<Object*>& objects, std::vector<Object*>& made)
{
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    mesh->SetName(name);
    objects.push_back(mesh);
    made.push_back(mesh);
    const float h = side / 2;
    const Vector3f corners[4] = {{-h, -h, 0}, {h, -h, 0}, {h, h, 0}, {-h, h, 0}};
    // Two floats per corner, in the corners' order: lower left is (0, 0), upper right (1, 1).
    // Reordering one array alone would skew the picture.
    const float uvs[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    const uint32_t triangles[6] = {0, 2, 1, 0, 3, 2};
    mesh->SetVertices(corners, 4);
    mesh->SetUVs(0, uvs, 2, 4);
    mesh->SetIndices(triangles, 6, 0, kPrimitiveTriangles);
    mesh->RecalculateBounds();
    return mesh;
}

// The object stays where it was created, so a caller who wants it elsewhere moves it through the
// returned renderer's game object. `material` must not be null. On null, the game object and
// transform are already listed.
MeshRenderer* AddMeshObject(const char* name, Mesh* mesh, Material* material, std::vector<Object*>& objects)
{
    GameObject& go = CreateGameObject(name, "Transform", nullptr);
    objects.push_back(&go);
    objects.push_back(go.QueryComponent<Transform>());
    auto* filter = static_cast<MeshFilter*>(AddComponent(go, TypeOf<MeshFilter>(), nullptr, nullptr));
    auto* renderer = static_cast<MeshRenderer*>(AddComponent(go, TypeOf<MeshRenderer>(), nullptr, nullptr));
    if (filter == nullptr || renderer == nullptr)
        return nullptr;
    objects.push_back(filter);
    objects.push_back(renderer);
    filter->SetSharedMesh(mesh);
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(material->GetInstanceID(), 0);
    return renderer;
}

Texture2D* AddFlatTexture(const char* name, const uint8_t (&colour)[3], int32_t side, std::vector<Object*>& objects,
                          std::vector<Object*>& made, int32_t border)
{
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    texture->SetName(name);
    objects.push_back(texture);
    made.push_back(texture);
    // The border counts on both sides: side 4 with border 1 gives 6 by 6 texels, of which x and y
    // 1 to 4 are coloured, the first at index 1 * 6 + 1 = 7.
    const int32_t full = side + 2 * border;
    if (!texture->InitTexture(full, full, 4, 0))
        return nullptr;
    // Everything starts transparent, so the loops need to fill only the inner square and the
    // border stays clear.
    std::vector<ColorRGBA32> pixels(size_t(full * full), ColorRGBA32(0, 0, 0, 0));
    for (int32_t y = border; y < border + side; ++y)
        for (int32_t x = border; x < border + side; ++x)
            pixels[size_t(y * full + x)] = ColorRGBA32(colour[0], colour[1], colour[2], 255);
    texture->SetPixels32(0, pixels.data(), int64_t(pixels.size()));
    // Point sampling; blending between texels would mix the transparent border into the square's
    // edge.
    texture->SetFilterMode(0);
    texture->SetIsReadable(true);
    return texture;
}

Sprite* AddFlatSprite(const char* name, const uint8_t (&colour)[3], int32_t side, float pixelsPerUnit,
                      std::vector<Object*>& objects, std::vector<Object*>& made)
{
    Texture2D* texture = AddFlatTexture(name, colour, side, objects, made, 1);
    if (texture == nullptr)
        return nullptr;
    // The rectangle starts at (1, 1) to step over the border asked for above, so the two must
    // change together. A side of 8 at 16 pixels per unit makes a sprite half a unit wide.
    Sprite* sprite = Sprite::CreateSprite(texture, Rectf(1, 1, float(side), float(side)), Vector2f(0.5f, 0.5f),
                                          pixelsPerUnit, 0, Sprite::kMeshFullRect, Vector4f(0, 0, 0, 0), false);
    if (sprite != nullptr)
    {
        sprite->SetName(name);
        objects.push_back(sprite);
        made.push_back(sprite);
    }
    return sprite;
}

// Reverse order of creation, so the material goes before its page and the page before the texts. A
// shared page is not in m_Assets and survives.
SampleSkeleton::~SampleSkeleton()
{
    for (auto it = m_Assets.rbegin(); it != m_Assets.rend(); ++it)
        DestroyObjectHighLevel(*it);
}

// Texts, page and material enter m_Assets as soon as they exist, ahead of any step that can fail,
// so the destructor also frees them after a failed call. Further calls add to the same list, and
// nothing is freed between them.
Zorva::Kits::Skeletons::SkeletonDataAsset*
SampleSkeleton::MakeAsset(const std::string& content, const std::string& name, Shader* spriteShader,
                          const std::vector<std::pair<int64_t, Object*>>& scripts, std::vector<Object*>& objects,
                          std::string& error, Texture2D* sharedPage)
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
        // The length is passed along because the bytes carry no terminating zero.
        texts[i]->SetScript(core::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        objects.push_back(texts[i]);
    }
    // A shared page is only referred to: it joins neither `objects` nor m_Assets here, so its
    // owner must list it and keep it alive.
    Texture2D* page = sharedPage;
    if (page == nullptr)
    {
        const std::vector<uint8_t> png = ReadBytes(folder + name + ".png");
        page = CreateObjectFromCode<Texture2D>();
        m_Assets.push_back(page);
        page->SetName((name + ".png").c_str());
        // The empty check comes first, so the decoder is not handed an empty buffer. The page
        // joins `objects` only once it has decoded.
        if (png.empty() || !LoadImageIntoTexture(*page, png.data(), png.size(), false))
        {
            error = "cannot read " + folder + name + ".png";
            return nullptr;
        }
        page->SetFilterMode(0);
        objects.push_back(page);
    }
    Material* material = Material::CreateMaterial(spriteShader, 0);
    m_Assets.push_back(material);
    material->SetName(name.c_str());
    // The shader is not parsed here: the page goes into the saved properties directly.
    material->GetSavedProperties().m_TexEnvs[GetPropertyID("_MainTex")].m_Texture.SetInstanceID(page->GetInstanceID());
    objects.push_back(material);

    // The data asset: a scriptable object's host with its instance.
    auto* asset = AddScriptableObject<Zorva::Kits::Skeletons::SkeletonDataAsset>(*assetScript, name.c_str(), objects,
                                                                                m_Assets, error);
    if (asset == nullptr)
        return nullptr;
    asset->skeletonJSON = ScriptOf<ZorvaEngine::TextAsset>(*texts[0]);
    asset->atlasText = ScriptOf<ZorvaEngine::TextAsset>(*texts[1]);
    // One material for one page.
    asset->materials = Tarvik::Array<ZorvaEngine::Material*>::New(1);
    (*asset->materials)[0] = ScriptOf<ZorvaEngine::Material>(*material);
    asset->scale = 0.01f;
    return asset;
}

// Both scripts and all files are dealt with before the game object is created, so a missing one
// leaves no half-built unit. The unit itself is not kept in m_Assets and is not destroyed by this
// class.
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
    // Binds the managed component by hand, in a fixed order: the host is told its script, the
    // script is rebuilt so that its class can be asked for, an instance of that class is
    // constructed, and only then is it attached to the host.
    host.GetManagedMonoReference().SetScriptInstanceIDInternal(componentScript->GetInstanceID());
    componentScript->Rebuild();
    ScriptingClassPtr klass = componentScript->GetScriptClass();
    // A missing class and a failed construction both end as a null instance, so one check below
    // covers them.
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
    // The behaviour is listed last, once its instance is attached and its fields are set, so
    // `objects` does not receive a host without an instance.
    objects.push_back(behaviour);
    return true;
}
