// The multisampled depth blits of the player data on OpenGL ES: their GLSL reads multisampled textures, which
// GLSL ES 3.1 can, so on a device of that level or above their programs compile and link; an OpenGL ES 3.0 device
// lacks the level the shaders require and takes no program of them.

#include "Modules/VR/Tests/VRBlitShaderScope.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/Program.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/GLESTestDevice.h"

#include <gtest/gtest.h>

namespace
{
int32_t SelectOpenGLES3()
{
    return 3;
}

int32_t SelectHighestLevel()
{
    return 6;
}

class VRDepthBlitShaderTest : public EngineTest
{
};

TEST_F(VRDepthBlitShaderTest, TheMultisampledDepthBlitsLinkFromTheES31LevelAndAnES30DeviceTakesNone)
{
    const struct
    {
        const char* name;
        int32_t (*select)();
        bool takes;
    } cases[] = {{"OpenGL ES 3.0", &SelectOpenGLES3, false}, {"the highest level", &SelectHighestLevel, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        GLESTestDevice gles(8, 8, c.select);
        ASSERT_TRUE(gles.IsValid());
        vrtest::BlitShaderScope shaders({"BlitToDepthMSAA.shader", "BlitTexArraySliceToDepthMSAA.shader"});
        for (const char* name : {"Hidden/BlitToDepth_MSAA", "Hidden/VR/BlitTexArraySliceToDepth_MSAA"})
        {
            Shader* shader = GetScriptMapperPtr()->FindShader(name);
            ASSERT_NE(nullptr, shader) << name;
            SubProgram* chosen[kShaderProgramSlots] = {};
            ShaderPass& pass = *shader->GetShaderImpl()->GetActiveSubShader().GetPass(0);
            ShaderPass::ApplyPass(pass, 0, nullptr, GetGlobalPassContext(), nullptr, chosen);
            for (int32_t stage : {1, 2})
            {
                const bool linked = chosen[stage] != nullptr && chosen[stage]->GetGpuProgram() != nullptr &&
                                    chosen[stage]->GetGpuProgram()->IsSupported();
                EXPECT_EQ(c.takes, linked) << name << " stage " << stage;
                EXPECT_EQ(c.takes, chosen[stage] != nullptr) << name << " stage " << stage;
            }
        }
    }
}
} // namespace
