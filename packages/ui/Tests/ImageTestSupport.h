#pragma once
// Images and canvas scalers on overlay canvases drawn on Mesa (the graphics fixture: 400 x 300, canvas point
// (x - 200, y - 150) at screen pixel (x, y)), with sprites over engine textures of given texels and the
// image's class-wide state started afresh for every test.

#include "packages/ui/CanvasScaler.h"
#include "packages/ui/Core/Tests/GraphicTestSupport.h"
#include "packages/ui/Image.h"

#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/2D/SpriteAtlas/SpriteAtlas.h"
#include "Runtime/2D/SpriteAtlas/SpriteAtlasManager.h"
#include "ScriptAPI/Core/Sprite.h"
#include "ScriptAPI/Core/SpriteAtlas.h"

#include <functional>
#include <vector>

class ImageTest : public GraphicTest
{
public:
    using Image = ZorvaEngine::UI::Image;

    void SetUp() override
    {
        GraphicTest::SetUp();
        ResetImageState();
    }
    void TearDown() override
    {
        // An image's copy of its quad goes at the end of a frame, which tests never reach.
        for (Tarvik::GCHandle handle : m_Images)
            if (auto* image = static_cast<Image*>(Tarvik::HandleTarget(handle));
                image != nullptr && ZorvaEngine::Object::op_Implicit(image->m_CachedMesh))
                ZorvaEngine::Object::DestroyImmediate(image->m_CachedMesh);
        for (Tarvik::GCHandle handle : m_Images)
            Tarvik::FreeHandle(handle);
        m_Images.clear();
        ResetImageState();
        ReleaseSpriteAtlasManager();
        GraphicTest::TearDown();
    }
    static void ResetImageState()
    {
        Image::m_TrackedTexturelessImages = nullptr;
        Image::s_Initialized = false;
        Image::s_OnAtlasRegistered = nullptr;
        Image::s_ETC1DefaultUI = nullptr;
        ZorvaEngine::U2D::SpriteAtlasManager::onAtlasRegistered = nullptr;
        ZorvaEngine::U2D::SpriteAtlasManager::atlasRequested = nullptr;
    }

    // A texture of w x h texels, rows from the bottom, each texel from texel(x, y); point-sampled and clamped.
    ZorvaEngine::Texture2D* TextureOf(int w, int h, const std::function<ColorRGBA32(int, int)>& texel)
    {
        std::vector<ColorRGBA32> texels;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                texels.push_back(texel(x, y));
        Texture2D* texture = CreateObjectFromCode<Texture2D>();
        m_Objects.push_back(texture);
        EXPECT_TRUE(texture->InitTexture(w, h, 4, 0));
        texture->SetIsReadable(true);
        texture->SetFilterMode(0);
        texture->SetWrapMode(1);
        texture->SetPixels32(0, texels.data(), int(texels.size()));
        texture->UploadTexture();
        return Script<ZorvaEngine::Texture2D>(*texture);
    }
    ZorvaEngine::Texture2D* WhiteTexture(int w, int h)
    {
        return TextureOf(w, h, [](int, int) { return ColorRGBA32(255, 255, 255, 255); });
    }
    // A full-rect sprite over the whole texture unless a rect is given.
    ZorvaEngine::Sprite* NewSprite(ZorvaEngine::Texture2D* texture, ZorvaEngine::Vector4 border = {0, 0, 0, 0},
                                   float pixelsPerUnit = 100.0f, ZorvaEngine::Rect rect = {0, 0, 0, 0},
                                   ZorvaEngine::SpriteMeshType mesh = ZorvaEngine::SpriteMeshType::FullRect)
    {
        if (rect.get_width() == 0)
            rect = ZorvaEngine::Rect(0, 0, float(texture->get_width()), float(texture->get_height()));
        ZorvaEngine::Sprite* sprite = ZorvaEngine::Sprite::Create(texture, rect, ZorvaEngine::Vector2(0.5f, 0.5f),
                                                                  pixelsPerUnit, 0, mesh, border);
        EXPECT_NE(nullptr, sprite);
        if (sprite != nullptr)
            m_Objects.insert(m_Objects.begin(), NativeSprite(sprite));
        return sprite;
    }
    // A white square texture of `size` texels and a sprite over all of it.
    ZorvaEngine::Sprite* SquareSprite(int size, ZorvaEngine::Vector4 border, float pixelsPerUnit = 100.0f)
    {
        return NewSprite(WhiteTexture(size, size), border, pixelsPerUnit);
    }
    static ::Sprite* NativeSprite(ZorvaEngine::Sprite* sprite)
    {
        return static_cast<::Sprite*>(sprite->GetCachedPtr());
    }
    // An image with its canvas renderer on a new object.
    Image* NewImage(const char* name, ZorvaEngine::GameObject* parent,
                    ZorvaEngine::Vector2 size = ZorvaEngine::Vector2(100, 100),
                    ZorvaEngine::Vector2 position = ZorvaEngine::Vector2(0, 0))
    {
        ZorvaEngine::GameObject* go = UIObject(name, parent, size, position);
        AddComponent<UI::CanvasRenderer>(*Native(go));
        Image* image = go->AddComponent<Image>();
        m_Images.push_back(Tarvik::NewStrongHandle(image));
        return image;
    }
    // The image rebuilt: the will-render pass that runs the update registry.
    static std::vector<ZorvaEngine::Vector3> Rebuilt()
    {
        WillRender();
        return BuiltPositions();
    }
    static std::vector<ZorvaEngine::Vector2> BuiltUVs()
    {
        std::vector<ZorvaEngine::Vector2> out;
        Tarvik::Array<ZorvaEngine::Vector2>* uvs = ZorvaEngine::UI::Graphic::get_workerMesh()->get_uv();
        for (int32_t i = 0; uvs != nullptr && i < uvs->Length(); ++i)
            out.push_back((*uvs)[i]);
        return out;
    }
    int ErrorsContaining(const std::string& text) const
    {
        int count = 0;
        for (const LogCapture::Entry& entry : m_Log->Entries())
            count += entry.type == kLogTypeError && entry.message.find(text) != std::string::npos ? 1 : 0;
        return count;
    }

    std::vector<Tarvik::GCHandle> m_Images;
};
