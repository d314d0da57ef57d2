#pragma once
// Sprites drawn through a camera's built-in render loop on Mesa: point-sampled 8 x 8 textures, unit sprites
// of them and the textured-quads material, with the global job queue the node fills use; the game objects
// made are destroyed after each test.

#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestSupport.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/Material.h"

#include "Tests/Support/GlobalJobQueueScope.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

class SpriteRenderLoopTest : public RenderLoopGLESTest
{
protected:
    void SetUp() override
    {
        RenderLoopGLESTest::SetUp();
        m_Jobs = std::make_unique<GlobalJobQueueScope>();
    }
    void TearDown() override
    {
        for (GameObject* go : m_GameObjects)
            DestroyGameObject(*go);
        m_GameObjects.clear();
        GetRendererScene().ApplyPendingChanges();
        m_Jobs.reset();
        RenderLoopGLESTest::TearDown();
    }

    // 8 x 8 point-sampled texels, texel(x, y) each (rows from the bottom).
    Texture2D* PatternTexture(const std::function<ColorRGBA32(int, int)>& texel)
    {
        Texture2D* texture = CreateObjectFromCode<Texture2D>();
        m_Objects.insert(m_Objects.begin(), texture);
        EXPECT_TRUE(texture->InitTexture(8, 8, 4, 0));
        std::vector<ColorRGBA32> texels(64);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                texels[size_t(y * 8 + x)] = texel(x, y);
        texture->SetPixels32(0, texels.data(), int64_t(texels.size()));
        texture->SetFilterMode(0);
        texture->UploadTexture();
        return texture;
    }
    // A 1 x 1 unit sprite of the whole texture, pivot at its centre unless given.
    Sprite* UnitSprite(Texture2D* texture, const Vector2f& pivot = Vector2f(0.5f, 0.5f))
    {
        Sprite* sprite = Sprite::CreateSprite(texture, Rectf(0, 0, 8, 8), pivot, 8, 0,
                                              Sprite::kMeshFullRect, Vector4f(0, 0, 0, 0), false);
        EXPECT_NE(nullptr, sprite);
        m_Objects.insert(m_Objects.begin(), sprite);
        return sprite;
    }
    // The textured quads shader: texture times twice the vertex colour, always on top of what is there.
    Material* SpriteMaterial()
    {
        if (m_Material == nullptr)
        {
            m_Material = Material::CreateMaterial(LoadPlayerDataShader("Internal-GUITexture.shader"), 0);
            m_Objects.insert(m_Objects.begin(), m_Material);
        }
        return m_Material;
    }

    std::unique_ptr<GlobalJobQueueScope> m_Jobs;
    Material* m_Material = nullptr;
};
