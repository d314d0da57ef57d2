/*
 * Turns a PNG file into a mipmapped DXT1 texture stored crunched, and shows it on a quad in front
 * of an orthographic camera. The image is decoded into a temporary texture, its mip levels are
 * read back as RGBA and passed to the crunch encoder, and the temporary is destroyed whether or
 * not loading worked. A second texture is then set up and its pixel storage exchanged for a block
 * that holds the crunched bytes. The scene maker puts that texture into `objects` and `made` only
 * once it exists.
 */
#include "Tools/build-player-data/CrunchedSampleSceneSource.h"

#include "Runtime/Graphics/ImageConversion.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Tools/build-player-data/CrunchTextureEncoder.h"
#include "Tools/build-player-data/SampleSkeletonSource.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

// Crunched format 28 (DXT1) of the source image's levels, as the engine's own loader and mip filter made them.
Texture2D* MakeCrunchedSampleTexture(const std::string& content, std::string& error)
{
    using namespace crunched_sample_scene;
    const std::string path = content + "/" + kSourceImage;
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Texture2D* source = CreateObjectFromCode<Texture2D>();
    // The 4 x 4 size is a placeholder; the check after loading expects the image to have brought
    // the texture to kTextureSize.
    source->InitTexture(4, 4, 4, Texture2D::kMipmapFlag);
    source->SetIsReadable(true);
    // A missing or empty file yields no bytes, and the loader is then not called. An image of
    // another size counts as not loaded, since the levels below are sized from kTextureSize.
    const bool loaded = !png.empty() && LoadImageIntoTexture(*source, png.data(), png.size(), false) &&
                        source->GetDataWidth() == kTextureSize && source->GetDataHeight() == kTextureSize;
    std::vector<std::vector<uint8_t>> levels;
    // With `loaded` false the loop makes no pass, so both outcomes reach the destroy call. A full
    // chain from 64 texels has seven levels, with sides 64, 32, 16, 8, 4, 2 and 1.
    for (int32_t mip = 0; loaded && mip < source->CountMipmaps(); ++mip)
    {
        const int32_t side = std::max(kTextureSize >> mip, 1);
        std::vector<ColorRGBA32> pixels(size_t(side) * size_t(side));
        source->GetPixels32(mip, pixels.data(), int64_t(pixels.size()));
        // The pixels are copied as raw bytes, four to a pixel, which is the size the encoder
        // checks: 64 * 64 * 4 = 16384 for level 0.
        levels.emplace_back(reinterpret_cast<const uint8_t*>(pixels.data()),
                            reinterpret_cast<const uint8_t*>(pixels.data() + pixels.size()));
    }
    DestroyObjectHighLevel(source);
    if (!loaded)
    {
        error = "cannot read the " + std::to_string(kTextureSize) + "-texel image " + path;
        return nullptr;
    }
    std::vector<uint8_t> crunched;
    if (!crunch_encoder::CrunchRGBALevels(levels, kTextureSize, kTextureSize, false, crunched, error))
        return nullptr;
    Texture2D* texture = MakeCrunchedTexture(kTextureSize, int32_t(levels.size()), crunched, error);
    if (texture != nullptr)
        texture->SetName("CrunchSample");
    return texture;
}

Texture2D* MakeCrunchedTexture(int32_t side, int32_t mipCount, const std::vector<uint8_t>& crunched, std::string& error)
{
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    if (!texture->InitTexture(side, side, 28, Texture2D::kMipmapFlag, 1, mipCount))
    {
        DestroyObjectHighLevel(texture);
        error = "cannot make a crunched texture of " + std::to_string(side) + " texels";
        return nullptr;
    }
    // The storage from InitTexture is dropped because the new block is sized by the crunched
    // bytes, not by the side and the mip count.
    texture->ReleaseTextureData();
    SharedTextureData* block = SharedTextureData::Create(kMemTexture, side, side, 28, crunched.size(), 1, mipCount,
                                                         SharedTextureData::kAllocate);
    std::memcpy(block->GetData(), crunched.data(), crunched.size());
    texture->SetSharedTextureData(block);
    // Released only after the texture has been given the block; in the other order the last
    // reference could go before the texture holds one.
    block->Release();
    texture->SetFilterMode(0);
    texture->SetWrapMode(1);
    texture->SetIsReadable(false);
    return texture;
}

bool MakeCrunchedSampleScene(Shader* shader, const std::string& content, std::vector<Object*>& objects,
                             std::vector<Object*>& made, std::string& error)
{
    using namespace crunched_sample_scene;
    if (shader == nullptr)
    {
        error = "no unlit texture shader in the built-in shaders";
        return false;
    }
    // The camera is added before the rest so that its game object leads the list; it stays listed
    // if a later step fails.
    if (!AddSampleCamera("Crunched_Camera", kCameraSize, kBackground, objects, error))
        return false;
    Texture2D* texture = MakeCrunchedSampleTexture(content, error);
    if (texture == nullptr)
        return false;
    objects.push_back(texture);
    made.push_back(texture);
    Mesh* mesh = MakeSampleQuadMesh("CrunchedQuad", crunched_sample_scene::kQuadSide, objects, made);
    Material* material = Material::CreateMaterial(shader, 0);
    material->SetName("CrunchSample");
    objects.push_back(material);
    made.push_back(material);
    material->GetSavedProperties().m_TexEnvs[GetPropertyID("_MainTex")].m_Texture = PPtr<Texture>(texture);

    if (AddMeshObject("CrunchedQuad", mesh, material, objects) == nullptr)
    {
        error = "cannot add the crunched sample's quad";
        return false;
    }
    return true;
}
