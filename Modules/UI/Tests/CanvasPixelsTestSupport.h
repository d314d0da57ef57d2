#pragma once
// Overlay canvases drawn on Mesa's back buffer of 400 x 300 with the UI shader and a white texture, read
// back. Canvas space is centred on the screen, so screen pixel (x, y) is canvas point (x - 200, y - 150).

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "Modules/UI/Tests/UITestSupport.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/TextureUploadDesc.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Shaders/ShaderImpl/Tests/ShaderTestSupport.h"
#include "Tests/Support/FixedTexture.h"
#include "Tests/Support/GLESTestDevice.h"
#include "Tools/DataWriters/ShaderAssetWriter.h"

namespace canvaspixels
{
typedef std::array<uint8_t, 4> Pixel;

constexpr int kWidth = 400;
constexpr int kHeight = 300;

class CanvasPixelsTest : public CanvasTest
{
protected:
    void SetUp() override
    {
        CanvasTest::SetUp();
        JobQueue::CreateGlobal("Job", "Worker", 2);
        m_Device = std::make_unique<GLESTestDevice>(kWidth, kHeight);
        ASSERT_TRUE(m_Device->IsValid());
        BuiltShader built;
        std::string error;
        ASSERT_TRUE(BuildShaderFromFile(std::string(ZORVA_SOURCE_DIR) + "/content/player/shaders/UI-Default.shader",
                                        shadertest::Es3Targets(), built, error))
            << error;
        m_Shader = shadertest::LoadBuilt(built);
        ASSERT_NE(nullptr, m_Shader);
        const TextureID id = m_Device->Device().CreateTextureID();
        const uint8_t white[4] = {255, 255, 255, 255};
        TextureUploadDesc desc;
        desc.data = white;
        desc.dataSize = 4;
        desc.width = 1;
        desc.height = 1;
        desc.format = kFormatRGBA8_UNorm;
        m_Device->Device().UploadTexture2D(id, desc);
        m_Device->Device().SetTextureParams(id, 2, 0, 1, 1, 1, 1, 0.0f);
        m_White = std::make_unique<FixedTexture>(id, 1, 1, 2);
        m_Material = NewMaterial(m_Shader);
    }
    void TearDown() override
    {
        // Canvases and materials go first (their buffers and programs belong to the device), the device last.
        DestroyAll();
        if (m_Shader != nullptr)
            DeleteObjectAndUnregister(m_Shader);
        if (m_White != nullptr)
            m_Device->Device().DeleteTexture(m_White->GetTextureID());
        m_White.reset();
        // Render-node queues make the engine's default material on first use; it goes with the test.
        DeleteObjectAndUnregister(Material::GetDefaultMaterial());
        EngineTest::TearDown();
        m_Device.reset();
        JobQueue::DestroyGlobal();
    }
    UI::CanvasRenderer& Quad(const char* name, GameObject& parent, int x0, int y0, int x1, int y1,
                             const ColorRGBAf& color, Material* material = nullptr)
    {
        UI::CanvasRenderer& r =
            NewElement(name, parent, Rectf(float(x0 - 200), float(y0 - 150), float(x1 - x0), float(y1 - y0)),
                       material != nullptr ? material : m_Material, color);
        r.SetTexture(m_White.get());
        return r;
    }
    // One frame: the canvas update, then the overlays over a black back buffer, read back.
    std::vector<uint8_t> DrawFrame()
    {
        RunCanvasFrame();
        m_Device->ClearBackBuffer(ColorRGBAf(0, 0, 0, 1));
        Manager().RenderOverlays(0);
        return m_Device->ReadBackBuffer();
    }
    static Pixel At(const std::vector<uint8_t>& pixels, int x, int y)
    {
        const size_t i = (size_t(y) * kWidth + size_t(x)) * 4;
        return Pixel{pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
    }
    static int Count(const std::vector<uint8_t>& pixels, const Pixel& value)
    {
        int count = 0;
        for (size_t i = 0; i + 3 < pixels.size(); i += 4)
            count += Pixel{pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]} == value ? 1 : 0;
        return count;
    }

    TestScreen m_Screen{kWidth, kHeight};
    std::unique_ptr<GLESTestDevice> m_Device;
    std::unique_ptr<FixedTexture> m_White;
    Shader* m_Shader = nullptr;
    Material* m_Material = nullptr;
};

inline const Pixel kRed = {255, 0, 0, 255};
inline const Pixel kBlack = {0, 0, 0, 255};

// The back buffer keeps no alpha of its own where nothing drew: compare colours only.
inline bool SameColour(const Pixel& a, const Pixel& b)
{
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}
} // namespace canvaspixels
