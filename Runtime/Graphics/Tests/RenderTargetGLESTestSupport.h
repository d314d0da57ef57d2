#pragma once
// The fixture of the render-target tests on Mesa: materials and shaders (MaterialTest), the OpenGL ES device with
// the render-texture map, the temporary pool and the built-in vertex formats, objects the test owns destroyed
// after it, and render textures read back texel by texel.

#include "Runtime/Graphics/Mesh/StaticMeshVertexFormat.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/RenderTextureMap.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Tests/MaterialTestSupport.h"
#include "Tests/Support/GLESTestDevice.h"

#include <array>
#include <memory>
#include <vector>

namespace rendertargettest
{
typedef std::array<uint8_t, 4> Pixel;

class RenderTargetGLESTest : public materialtest::MaterialTest
{
protected:
    void SetUp() override
    {
        MaterialTest::SetUp();
        m_Gles = std::make_unique<GLESTestDevice>(16, 16);
        ASSERT_TRUE(m_Gles->IsValid());
        m_Device = &m_Gles->Device();
        CreateRenderTextureMap();
        InitializeRenderBufferManager();
        ResolveStaticMeshVertexFormats();
    }
    void TearDown() override
    {
        DestroyOwned();
        CleanupRenderBufferManager();
        ClearStaticMeshVertexFormats();
        DestroyMaterialsAndShaders();
        DestroyRenderTextureMap();
        m_Gles.reset();
        MaterialTest::TearDown();
    }
    void DestroyOwned()
    {
        RenderTexture::SetActive(nullptr);
        for (Object* object : m_Owned)
            DestroyObjectHighLevel(object);
        m_Owned.clear();
    }
    template <class T> T& Own(T* object)
    {
        m_Owned.push_back(object);
        return *object;
    }
    // Created at once; no depth buffer.
    RenderTexture& Target(int32_t width, int32_t height, uint32_t format = kFormatRGBA8_UNorm)
    {
        RenderTexture& texture = Own(CreateObjectFromCode<RenderTexture>());
        texture.SetWidth(width);
        texture.SetHeight(height);
        texture.SetColorFormat(format);
        texture.SetDepthFormat(kDepthFormatNone);
        EXPECT_TRUE(texture.Create());
        return texture;
    }
    Pixel Read(RenderTexture& texture, int32_t x, int32_t y)
    {
        RenderTexture::SetActive(&texture);
        return ReadTargetPixel(*m_Device, x, y);
    }

    std::unique_ptr<GLESTestDevice> m_Gles;
    GfxDeviceGLES* m_Device = nullptr;
    std::vector<Object*> m_Owned;
};
} // namespace rendertargettest
