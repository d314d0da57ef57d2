#pragma once
// The test rig as engine assets: its page as a readable, point-sampled 12 x 4 texture (red, green and blue squares),
// its texts as text assets and a data asset over them whose one material draws the page.

#include "Platform/Kits/Skeleton/Tests/SkeletonTestRig.h"

#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Scripting/TextAsset.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/TextAsset.h"
#include "ScriptAPI/Core/Texture.h"

#include "Tarvik/Object.h"

#include <vector>

namespace skeletontest
{
template <class T> T* ScriptOf(::Object& native)
{
    return Tarvik::As<T>(reinterpret_cast<Tarvik::Object*>(GetOrCreateScriptingWrapper(&native)));
}

// The page texture; `made` keeps what is to be destroyed after the test.
inline ZorvaEngine::Texture2D* RigPage(std::vector<::Object*>& made)
{
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    made.push_back(texture);
    EXPECT_TRUE(texture->InitTexture(12, 4, 4, 0));
    std::vector<ColorRGBA32> texels(48);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 12; ++x)
            texels[size_t(y * 12 + x)] = x < 4 ? ColorRGBA32(255, 0, 0, 255)
                                         : x < 8 ? ColorRGBA32(0, 255, 0, 255)
                                                 : ColorRGBA32(0, 0, 255, 255);
    texture->SetPixels32(0, texels.data(), int64_t(texels.size()));
    texture->SetFilterMode(0);
    // Readable, so that skins over it can be repacked.
    texture->SetIsReadable(true);
    texture->UploadTexture();
    return ScriptOf<ZorvaEngine::Texture2D>(*texture);
}

inline ZorvaEngine::TextAsset* RigText(std::vector<::Object*>& made, const char* name, const std::string& text)
{
    ::TextAsset* asset = CreateObjectFromCode<::TextAsset>();
    made.push_back(asset);
    asset->SetName(name);
    asset->SetScript(core::string(text.c_str()));
    return ScriptOf<ZorvaEngine::TextAsset>(*asset);
}

// The rig's data asset; its material (made by the caller from a vertex-colour shader) gets the page.
inline Zorva::Kits::Skeletons::SkeletonDataAsset* RigAsset(std::vector<::Object*>& made, ZorvaEngine::Material* material,
                                                           const std::string& json = kJson)
{
    using Zorva::Kits::Skeletons::SkeletonDataAsset;
    material->set_mainTexture(RigPage(made));
    auto* asset = ZorvaEngine::ScriptableObject::CreateInstance<SkeletonDataAsset>();
    EXPECT_NE(nullptr, asset);
    if (asset == nullptr)
        return nullptr;
    made.push_back(static_cast<::Object*>(asset->GetCachedPtr()));
    asset->set_name(Tarvik::String::New("rig"));
    asset->skeletonJSON = RigText(made, "rig.json", json);
    asset->atlasText = RigText(made, "rig.atlas", kAtlas);
    asset->materials = Tarvik::Array<ZorvaEngine::Material*>::New(1);
    (*asset->materials)[0] = material;
    asset->scale = 1;
    return asset;
}
} // namespace skeletontest
