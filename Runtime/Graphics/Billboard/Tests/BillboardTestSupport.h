#pragma once
// A billboard for pixel tests: a unit square standing on its centre line whose four atlas images (a 4 x 1
// texture read nearest) are green, white, yellow and red by the view's angle around it.

#include "Runtime/Graphics/Billboard/BillboardAsset.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"

#include <array>
#include <vector>

namespace billboardtest
{
inline const std::array<uint8_t, 4> kImages[4] = {
    {0, 255, 0, 255}, {255, 255, 255, 255}, {255, 255, 0, 255}, {255, 0, 0, 255}};

// The texture, material and asset go to the front of `objects`, which the fixture destroys in order.
inline BillboardAsset& MakeAtlasAsset(Shader* shader, std::vector<Object*>& objects)
{
    Texture2D* atlas = CreateObjectFromCode<Texture2D>();
    objects.insert(objects.begin(), atlas);
    atlas->InitTexture(4, 1, 4, 0);
    atlas->GetSettings().m_FilterMode = kTexFilterNearest;
    std::vector<ColorRGBA32> texels;
    for (const std::array<uint8_t, 4>& p : kImages)
        texels.push_back(ColorRGBA32(p[0], p[1], p[2], p[3]));
    atlas->SetPixels32(0, texels.data(), int64_t(texels.size()));
    atlas->UploadTexture();
    Material* material = Material::CreateMaterial(shader, 0);
    objects.insert(objects.begin(), material);
    material->SetTexture(GetPropertyID("_MainTex"), atlas);

    BillboardAsset* asset = CreateObjectFromCode<BillboardAsset>();
    objects.insert(objects.begin(), asset);
    SharedBillboardData& data = asset->GetWritableData();
    data.width = 1;
    data.height = 1;
    data.bottom = -0.5f;
    data.vertices = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(1, 1), Vector2f(0, 1)};
    data.indices = {0, 2, 1, 0, 3, 2};
    // Inset so that nearest sampling stays inside each texel.
    for (int i = 0; i < 4; ++i)
        data.imageTexCoords.push_back(Vector4f(0.25f * float(i) + 0.05f, 0.1f, 0.15f, 0.8f));
    asset->SetMaterial(material);
    return *asset;
}
} // namespace billboardtest
