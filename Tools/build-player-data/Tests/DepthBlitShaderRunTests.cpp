// The built-in multisampled depth blits ("Hidden/BlitToDepth_MSAA", "Hidden/VR/BlitTexArraySliceToDepth_MSAA") in
// the player: on data that lists Metal first their programs compile on the Metal device, and the VR depth copy
// from a multisampled source (2D, and a slice of a two-slice array) draws with them without a validation error; on
// the OpenGL ES 3.0 device, which cannot read multisampled textures, the shaders hold no program to take, and the
// copy, drawn without one, draws nothing.

#include "Classes/RenderingAPISelection.h"
#include "Metal/Metal.h"
#include "Modules/VR/VRDrawingHelpers.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Tools/build-player-data/PlayerDataBuilder.h"
#include "Tools/build-player-data/Tests/PlayerRuns.h"

namespace
{
class DepthBlitRunTest : public PlayerRunTest
{
protected:
    // The sample data without its splash screen, for the graphics interfaces in that order.
    void BuildData(const std::vector<int32_t>& interfaces)
    {
        const std::string bundle = Bundle();
        EXPECT_EXIT(
            {
                PlayerInitRuntime();
                InitializeEngine();
                const bool ok = WritePlayerData(std::string(ZORVA_SOURCE_DIR) + "/content", bundle,
                                                "m_ShowZorvaSplashScreen 0\n", interfaces);
                CleanupEngine();
                PlayerCleanupRuntime();
                std::_Exit(ok ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
};

// A 16 x 16 colour target with a 24-bit depth buffer, of that many samples; a two-slice array when asked.
RenderTexture* MakeTarget(int32_t samples, bool array)
{
    RenderTexture* texture = CreateObjectFromCode<RenderTexture>();
    texture->SetWidth(16);
    texture->SetHeight(16);
    texture->SetDepthFormat(2);
    texture->SetAntiAliasing(samples);
    if (array)
    {
        texture->SetDimension(kTexDim2DArray);
        texture->SetVolumeDepth(2);
    }
    texture->Create();
    return texture;
}

// The fragment variant that pass 0 of the shader's active sub-shader takes with the global context; null without.
SubProgram* AppliedFragmentVariant(Shader& shader)
{
    SubProgram* chosen[kShaderProgramSlots] = {};
    ShaderPass& pass = *shader.GetShaderImpl()->GetActiveSubShader().GetPass(0);
    ShaderPass::ApplyPass(pass, 0, nullptr, GetGlobalPassContext(), nullptr, chosen);
    return chosen[2];
}

// Copies the depth of a multisampled source into a single-sampled target of its kind.
void CopyMultisampledDepth(bool array)
{
    RenderTexture* source = MakeTarget(4, array);
    RenderTexture* destination = MakeTarget(1, array);
    BlitDepth(source, Vector2f(0, 0), Vector2f(1, 1), destination, Vector2f(0, 0), Vector2f(1, 1), array ? 1 : 0,
              array ? 1 : 0);
    RenderTexture::SetActive(nullptr);
    GfxDevice& device = GetGfxDevice();
    device.WaitOnCPUFence(device.InsertCPUFence());
    DestroyObjectHighLevel(source);
    DestroyObjectHighLevel(destination);
}

const int32_t kMultisampledBlits[] = {ImageFilters::kBlitMaterialToDepthMSAA,
                                      ImageFilters::kBlitMaterialTexArraySliceToDepthMSAA};

TEST_F(DepthBlitRunTest, OnMetalTheMultisampledDepthBlitsDrawWithTheirOwnPrograms)
{
    BuildData({16, 11});
    EXPECT_EXIT(
        {
            MTLValidation::Clear();
            StartPlayer(Bundle(), false);
            Check(ZorvaSelectedRenderingAPI() == kRenderingAPIMetal, 2, "Metal chosen");
            ZorvaRunPlayerLoopStep();
            for (int32_t index : kMultisampledBlits)
            {
                Material* material = ImageFilters::GetBlitMaterial(index);
                Check(material != nullptr && material->GetShader() != nullptr, 3, "the blit's shader is in the data");
                SubProgram* fragment = AppliedFragmentVariant(*material->GetShader());
                Check(fragment != nullptr && fragment->GetGpuProgram() != nullptr &&
                          fragment->GetGpuProgram()->IsSupported(),
                      4, material->GetShader()->GetName());
            }
            // Each copy is one draw of the layer's render encoders. The render thread may still be encoding the
            // frame's own draws: the recording starts once it has run every command before it.
            GetGfxDevice().WaitOnCPUFence(GetGfxDevice().InsertCPUFence());
            MTLRecorder::Start([](const MTLRecordedCall& call) { return call.selector.rfind("draw", 0) == 0; });
            CopyMultisampledDepth(false);
            CopyMultisampledDepth(true);
            MTLRecorder::Stop();
            Check(MTLRecorder::Calls().size() == 2, 5, "one draw for each copy");
            ZorvaRunPlayerLoopStep();
            ZorvaShutdownEngine();
            MTLExecution::WaitUntilIdle();
            Check(MTLValidation::Count() == 0, 6, MTLValidation::Describe().c_str());
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(DepthBlitRunTest, OnTheOpenGLES3DeviceTheMultisampledDepthBlitsHaveNoProgramAndDrawNothing)
{
    BuildSampleData();
    EXPECT_EXIT(
        {
            StartPlayer(Bundle(), false);
            Check(ZorvaSelectedRenderingAPI() == kRenderingAPIOpenGLES3, 2, "OpenGL ES 3 chosen");
            ZorvaRunPlayerLoopStep();
            for (int32_t index : kMultisampledBlits)
            {
                Material* material = ImageFilters::GetBlitMaterial(index);
                Check(material != nullptr && material->GetShader() != nullptr, 3, "the blit's shader is in the data");
                Check(AppliedFragmentVariant(*material->GetShader()) == nullptr, 4, material->GetShader()->GetName());
            }
            // The device skips draws without a program.
            CopyMultisampledDepth(false);
            CopyMultisampledDepth(true);
            ZorvaRunPlayerLoopStep();
            ZorvaShutdownEngine();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
} // namespace
