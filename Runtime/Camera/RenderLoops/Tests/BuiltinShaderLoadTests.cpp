// The graphics settings' built-in shaders as the player has them: named by the settings, each in a file of its
// own and not in memory until a pass asks for it. The motion-vector pass and the depth-normals texture load
// theirs and draw with it (read back on Mesa).

#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderLoops/DeferredUtilities.h"
#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestSupport.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Tools/DataWriters/ShaderAssetWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
class BuiltinShaderLoadTest : public RenderLoopGLESTest
{
protected:
    void TearDown() override
    {
        ReleaseDeferredMaterials();
        // Shaders loaded from their files go while the device that made their programs exists.
        for (InstanceID id : m_OnFile)
            if (Object* shader = Object::IDToPointer(id))
                DeleteObjectAndUnregister(shader);
        RenderLoopGLESTest::TearDown();
    }

    // The settings of the kind name the player data's shader, written into a file of its own and left there.
    void SetShaderOnFile(int32_t kind, const char* shaderFile)
    {
        BuiltShader built;
        std::string error;
        ASSERT_TRUE(BuildShaderFromFile(std::string(ZORVA_SOURCE_DIR) + "/content/player/shaders/" + shaderFile,
                                        shadertest::Es3Targets(), built, error))
            << error;
        const std::vector<uint8_t> file = WriteShaderFile(built);
        DeleteObjectAndUnregister(built.shader);
        m_Folder.WriteFile(shaderFile, std::string(file.begin(), file.end()));
        const InstanceID id = GetPersistentManager().InstanceIDForPathAndLocalID(core::string(shaderFile), 1);
        m_OnFile.push_back(id);
        ASSERT_EQ(nullptr, Object::IDToPointer(id));
        SetBuiltinShader(kind, PPtr<Shader>::FromInstanceID(id));
    }
    Material* ShowMaterial(const char* glsl)
    {
        Material* material = Material::CreateMaterial(
            TestShader(std::string("shader Test/Show\ncommon ../../../../content/player/shaders/ZorvaCommon.glsl\n"
                                   "subshader\ntag Queue Overlay\npass\nzwrite 0\nztest 8\ncull 0\nvariant ") +
                       glsl + "\n"),
            0);
        m_Objects.insert(m_Objects.begin(), material);
        return material;
    }

    std::vector<InstanceID> m_OnFile;
};

// A quad moved right by a quarter unit between two frames writes a quarter in clip units (191 of 255 in red);
// the static one and the background none (128).
TEST_F(BuiltinShaderLoadTest, TheMotionVectorPassLoadsItsShaderFromItsFile)
{
    SetShaderOnFile(kBuiltinShaderMotionVectors, "Internal-MotionVectors.shader");
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 0, 1));
    camera.SetDepthTextureMode(5);
    Material* lit = ColorMaterial("Lit-Diffuse.shader", ColorRGBAf(1, 1, 1, 1));
    MeshRenderer& moving = MakeQuad("Moving", Vector3f(-0.5f, 0.5f, 0), {lit}, 0.5f);
    MakeQuad("Static", Vector3f(0.5f, -0.5f, 0), {lit}, 0.5f);
    MakeQuad("Show", Vector3f(0, 0, -5), {ShowMaterial("ShowMotionVectors.glsl")}, 2.0f);
    Render(camera);
    GetRenderManager().UpdatePreviousViewProjectionMatrices();
    moving.GetGameObject().GetTransformPtr()->SetPosition(Vector3f(-0.25f, 0.5f, 0));
    const std::vector<Pixel> pixels = Render(camera);

    EXPECT_NE(nullptr, Object::IDToPointer(m_OnFile[0])) << "loaded by the pass";
    // Whichever way the target's rows run.
    const Pixel& moved = std::max(At(pixels, 24, 48), At(pixels, 24, 16));
    EXPECT_NEAR(191, moved[0], 3);
    EXPECT_NEAR(128, moved[1], 2);
    for (int x : {48, 8})
        for (int y : {16, 48, 4})
        {
            EXPECT_NEAR(128, At(pixels, x, y)[0], 2) << x << ", " << y;
            EXPECT_NEAR(128, At(pixels, x, y)[1], 2) << x << ", " << y;
        }
}

// A quad facing the camera 10 of 100 away stores the view normal (0, 0, 1) as 0.5, 0.5 and its depth 0.1 in blue;
// the clear colour around it is 0.5, 0.5, 1.
TEST_F(BuiltinShaderLoadTest, TheDepthNormalsTextureLoadsItsShaderFromItsFile)
{
    SetShaderOnFile(kBuiltinShaderDepthNormals, "Internal-DepthNormalsTexture.shader");
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 0, 1));
    camera.SetFar(100);
    camera.SetDepthTextureMode(2);
    Material* opaque = ColorMaterial("Lit-Diffuse.shader", ColorRGBAf(1, 1, 1, 1));
    opaque->SetTag("RenderType", "Opaque");
    MakeFacingQuad("Facing", Vector3f(-0.5f, 0, 0), {opaque}, 1.0f);
    MakeQuad("Show", Vector3f(0, 0, -5), {ShowMaterial("ShowDepthNormals.glsl")}, 2.0f);
    const std::vector<Pixel> pixels = Render(camera);

    EXPECT_NE(nullptr, Object::IDToPointer(m_OnFile[0])) << "loaded by the pass";
    const Pixel& facing = At(pixels, 16, 32);
    EXPECT_NEAR(128, facing[0], 1);
    EXPECT_NEAR(128, facing[1], 1);
    EXPECT_NEAR(25, facing[2], 1);
    const Pixel& cleared = At(pixels, 48, 32);
    EXPECT_NEAR(128, cleared[0], 1);
    EXPECT_NEAR(128, cleared[1], 1);
    EXPECT_EQ(255, cleared[2]);
}
} // namespace
