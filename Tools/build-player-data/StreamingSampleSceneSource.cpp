/*
 * Builds a scene in which the colour of one quad shows the mip level in use. The camera object
 * comes first and carries the streaming controller; then the levels texture, the quad's mesh and
 * the material are made and joined in a mesh object ahead of the camera. The texture only names
 * its place in the stream file, and the caller writes the pixels there afterwards.
 */
#include "Tools/build-player-data/StreamingSampleSceneSource.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Streaming/StreamingController.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/build-player-data/SampleSkeletonSource.h"

using namespace streaming_sample_scene;

namespace
{
// Every level one colour; not readable, so the player keeps no pixels once they are on the device.
Texture2D* MakeLevelsTexture(const std::string& streamFile, std::vector<Object*>& objects, std::vector<Object*>& made)
{
    // Listed before initialisation, so the caller can destroy it even when null is returned below.
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    texture->SetName("StreamedLevels");
    objects.push_back(texture);
    made.push_back(texture);
    // The colour table has one row per level, so the level count must match it: halving 1024 down
    // to 1 gives 1024, 512 and so on to 1, which is 11 levels.
    if (!texture->InitTexture(kTextureSize, kTextureSize, 4, Texture2D::kMipmapFlag) ||
        texture->CountMipmaps() != kLevelCount)
        return nullptr;
    for (int32_t level = 0; level < kLevelCount; ++level)
    {
        // Level 0 is 1024 texels wide, level 3 is 128 and level 10 is a single texel.
        const int32_t side = kTextureSize >> level;
        const uint8_t(&c)[3] = kLevelColours[level];
        const std::vector<ColorRGBA32> texels(size_t(side) * size_t(side), ColorRGBA32(c[0], c[1], c[2], 255));
        texture->SetPixels32(level, texels.data(), int64_t(texels.size()));
    }
    texture->SetFilterMode(0);
    texture->SetWrapMode(1);
    // Switched off only after the loop above has written the levels' pixels.
    texture->SetIsReadable(false);
    texture->SetStreamingMipmaps(true);
    const SharedTextureData* pixels = texture->GetSharedTextureData();
    // The stream range starts at offset 0 and covers the texture's whole pixel data, so the caller
    // must write the same bytes at the start of that file. Without pixel data the size is 0.
    texture->GetStreamData().path = streamFile.c_str();
    texture->GetStreamData().offset = 0;
    texture->GetStreamData().size = uint32_t(pixels != nullptr ? pixels->GetDataSize() : 0);
    return texture;
}

// A quad of kQuadSize units whose texture coordinates span the unit square once: kQuadSize² of area per unit of
// texture area, which mip streaming reads as the mesh's density.
Mesh* MakeQuad(std::vector<Object*>& objects, std::vector<Object*>& made)
{
    Mesh* mesh = MakeSampleQuadMesh("StreamedQuad", kQuadSize, objects, made);
    // With a side of 4 units the metric is 16.
    mesh->SetMeshMetric(0, kQuadSize * kQuadSize);
    return mesh;
}
} // namespace

bool MakeStreamingSampleScene(Shader* shader, const std::string& streamFile, std::vector<Object*>& objects,
                              std::vector<Object*>& made, Texture2D*& texture, std::string& error)
{
    // Checked before anything is created, so both lists stay unchanged on this path.
    if (shader == nullptr)
    {
        error = "no unlit texture shader in the built-in shaders";
        return false;
    }
    GameObject& cameraObject = CreateGameObject("Streaming_Camera", "Transform", nullptr);
    Transform& cameraTransform = *cameraObject.QueryComponent<Transform>();
    // The quad gets the same x and y below, which puts it on the camera's axis. At distance 6.4 a
    // 60 degree view is about 7.4 units high, so the quad's 4 units fill about 54 percent of it.
    cameraTransform.SetLocalPosition(Vector3f(kX, 0.0f, 0.0f));
    objects.push_back(&cameraObject);
    objects.push_back(&cameraTransform);
    auto* camera = static_cast<Camera*>(AddComponent(cameraObject, TypeOf<Camera>(), nullptr, nullptr));
    auto* controller =
        static_cast<StreamingController*>(AddComponent(cameraObject, TypeOf<StreamingController>(), nullptr, nullptr));
    if (camera == nullptr || controller == nullptr)
    {
        error = "cannot add the streaming sample's camera";
        return false;
    }
    camera->SetFieldOfView(60.0f);
    camera->SetClearFlags(Camera::kSolidColor);
    camera->SetBackgroundColor(ColorRGBAf(kBackground[0], kBackground[1], kBackground[2], 1));
    objects.push_back(camera);
    controller->SetStreamingMipmapBias(kMipBias);
    objects.push_back(controller);

    // The mesh and material are made even when the texture failed; they are listed in `made`
    // before the test below, so the caller can destroy them on that path too.
    texture = MakeLevelsTexture(streamFile, objects, made);
    Mesh* mesh = MakeQuad(objects, made);
    Material* material = Material::CreateMaterial(shader, 0);
    material->SetName("StreamedLevels");
    objects.push_back(material);
    made.push_back(material);
    if (texture == nullptr)
    {
        error = "cannot make the streaming sample's texture";
        return false;
    }
    material->GetSavedProperties().m_TexEnvs[GetPropertyID("_MainTex")].m_Texture = PPtr<Texture>(texture);

    MeshRenderer* renderer = AddMeshObject("StreamedQuad", mesh, material, objects);
    if (renderer == nullptr)
    {
        error = "cannot add the streaming sample's quad";
        return false;
    }
    // The quad is placed through its renderer's game object, because AddMeshObject hands back only
    // the renderer.
    renderer->GetGameObject().QueryComponent<Transform>()->SetLocalPosition(Vector3f(kX, 0.0f, kQuadDistance));
    return true;
}
