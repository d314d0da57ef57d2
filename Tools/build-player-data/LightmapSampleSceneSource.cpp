/*
 * Builds the objects of a small lightmapped scene in memory and hands them back through two lists.
 * Whatever belongs to the scene goes into `objects`; what hangs on no game object (textures, mesh,
 * material, settings) goes into `made` as well. The camera comes first, then the shared assets,
 * then two quads that point at them, and last the settings that tie lightmap indices to textures.
 * Nothing is destroyed here: after a failure the lists keep what was added up to that point.
 */
#include "Tools/build-player-data/LightmapSampleSceneSource.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Transform/Transform.h"

using namespace lightmap_sample_scene;

namespace
{
// A 4 x 2 lightmap of two halves, point-sampled and clamped so that each half reads flat up to the seam.
Texture2D* MakeHalvesLightmap(const char* name, const uint8_t (&left)[3], const uint8_t (&right)[3],
                              std::vector<Object*>& objects, std::vector<Object*>& made)
{
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    texture->SetName(name);
    // Listed before the texture is initialised, so that one whose InitTexture fails still reaches
    // the caller through `made`.
    objects.push_back(texture);
    made.push_back(texture);
    if (!texture->InitTexture(4, 2, 4, 0))
        return nullptr;
    std::vector<ColorRGBA32> texels;
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 4; ++column)
        {
            // Both rows come out alike: left, left, right, right. Lightmap 0 is thus {255, 160,
            // 64} in columns 0 and 1 and {20, 20, 20} in columns 2 and 3.
            const uint8_t(&c)[3] = column < 2 ? left : right;
            texels.emplace_back(c[0], c[1], c[2], 255);
        }
    texture->SetPixels32(0, texels.data(), int64_t(texels.size()));
    texture->SetFilterMode(0);
    texture->SetWrapMode(1);
    return texture;
}

// A quad of 4 x 1 units whose second texture coordinates span the unit square.
Mesh* MakeLightmappedQuad(std::vector<Object*>& objects, std::vector<Object*>& made)
{
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    mesh->SetName("LightmappedQuad");
    objects.push_back(mesh);
    made.push_back(mesh);
    // Counter-clockwise from the lower left as the camera sees them; the texture coordinates below
    // follow the same order, a pair per corner.
    const Vector3f corners[4] = {{-2.0f, -0.5f, 0}, {2.0f, -0.5f, 0}, {2.0f, 0.5f, 0}, {-2.0f, 0.5f, 0}};
    const float lightmapUVs[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    // Both triangles wind clockwise seen from negative z, where the camera stands.
    const uint32_t triangles[6] = {0, 2, 1, 0, 3, 2};
    mesh->SetVertices(corners, 4);
    mesh->SetUVs(1, lightmapUVs, 2, 4);
    mesh->SetIndices(triangles, 6, 0, kPrimitiveTriangles);
    mesh->RecalculateBounds();
    return mesh;
}

bool AddQuad(const char* name, float y, Mesh& mesh, Material& material, int32_t lightmapIndex,
             const Vector4f& lightmapST, std::vector<Object*>& objects)
{
    GameObject& go = CreateGameObject(name, "Transform", nullptr);
    Transform& transform = *go.QueryComponent<Transform>();
    transform.SetLocalPosition(Vector3f(kX, y, 0));
    // Listed before the components are added, so a failed add still leaves the object and its
    // transform in `objects`.
    objects.push_back(&go);
    objects.push_back(&transform);
    auto* filter = static_cast<MeshFilter*>(AddComponent(go, TypeOf<MeshFilter>(), nullptr, nullptr));
    auto* renderer = static_cast<MeshRenderer*>(AddComponent(go, TypeOf<MeshRenderer>(), nullptr, nullptr));
    if (filter == nullptr || renderer == nullptr)
        return false;
    objects.push_back(filter);
    objects.push_back(renderer);
    filter->SetSharedMesh(&mesh);
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(material.GetInstanceID(), 0);
    renderer->SetLightmapIndex(lightmapIndex, 0);
    renderer->SetLightmapST(lightmapST, 0);
    return true;
}
} // namespace

bool MakeLightmapSampleScene(Shader* shader, std::vector<Object*>& objects, std::vector<Object*>& made,
                             std::string& error)
{
    // Tested before anything is created, so this failure leaves both lists as they were.
    if (shader == nullptr)
    {
        error = "no lightmapped diffuse shader in the built-in shaders";
        return false;
    }
    // Untagged: the first scene's camera stays the main one.
    GameObject& cameraObject = CreateGameObject("Lightmaps_Camera", "Transform", nullptr);
    Transform& cameraTransform = *cameraObject.QueryComponent<Transform>();
    cameraTransform.SetLocalPosition(Vector3f(kX, 0.0f, -10.0f));
    objects.push_back(&cameraObject);
    objects.push_back(&cameraTransform);
    auto* camera = static_cast<Camera*>(AddComponent(cameraObject, TypeOf<Camera>(), nullptr, nullptr));
    if (camera == nullptr)
    {
        error = "cannot add the lightmap sample's camera";
        return false;
    }
    camera->SetOrthographic(true);
    // The view spans y from -1 to 1. The quads, one unit high and centred at 0.5 and -0.5, meet at
    // y = 0 and fill it; being 4 units wide, they also reach its sides up to an aspect of 2:1.
    camera->SetOrthographicSize(kCameraSize);
    camera->SetDepth(kCameraDepth);
    camera->SetClearFlags(Camera::kSolidColor);
    camera->SetBackgroundColor(ColorRGBAf(kBackground[0], kBackground[1], kBackground[2], 1));
    objects.push_back(camera);

    Texture2D* first = MakeHalvesLightmap("Lightmap-0_comp_light", kLightmapHalves[0][0], kLightmapHalves[0][1],
                                          objects, made);
    Texture2D* second = MakeHalvesLightmap("Lightmap-1_comp_light", kLightmapHalves[1][0], kLightmapHalves[1][1],
                                           objects, made);
    Mesh* mesh = MakeLightmappedQuad(objects, made);
    Material* material = Material::CreateMaterial(shader, 0);
    material->SetName("LightmappedDiffuse");
    // The shader is not parsed here: the colour goes into the saved properties directly.
    material->GetSavedProperties().m_Colors[GetPropertyID("_Color")] = ColorRGBAf(kAlbedo[0], kAlbedo[1], kAlbedo[2], 1);
    objects.push_back(material);
    made.push_back(material);
    // Tested only now, once the mesh and the material are listed too.
    if (first == nullptr || second == nullptr)
    {
        error = "cannot make the lightmap sample's lightmaps";
        return false;
    }
    // Scale in x and y, offset in z and w. The upper quad's u runs from 0 to 0.5 (columns 0 and
    // 1), the lower one's from 0.5 to 1 (columns 2 and 3); v stays whole. A wrong index or offset
    // would land on a {20, 20, 20} half and show as a nearly black quad.
    if (!AddQuad("LightmappedUpper", 0.5f, *mesh, *material, 0, Vector4f(0.5f, 1.0f, 0.0f, 0.0f), objects) ||
        !AddQuad("LightmappedLower", -0.5f, *mesh, *material, 1, Vector4f(0.5f, 1.0f, 0.5f, 0.0f), objects))
    {
        error = "cannot add the lightmap sample's quads";
        return false;
    }

    // Made after the last failure exit, so settings are listed only when the scene is complete.
    LightmapSettings* settings = CreateObjectFromCode<LightmapSettings>();
    dynamic_array<LightmapData> lightmaps(kMemTempAlloc);
    // The order sets the indices: `first` becomes entry 0, which the upper quad uses, and `second`
    // entry 1, for the lower.
    for (Texture2D* texture : {first, second})
    {
        LightmapData entry;
        entry.m_Lightmap = texture;
        lightmaps.push_back(entry);
    }
    settings->SetLightmaps(lightmaps);
    settings->SetLightmapsMode(kNonDirectionalLightmapsMode);
    objects.push_back(settings);
    made.push_back(settings);
    return true;
}
