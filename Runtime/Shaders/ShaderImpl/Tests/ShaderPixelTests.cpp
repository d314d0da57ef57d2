// Shaders read from their files and applied with ApplyPass on the OpenGL ES device: what a quad drawn after
// the pass shows, read back exactly (Mesa's headless surface of 64 x 64).

#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderImpl/Program.h"
#include "Runtime/Shaders/ShaderImpl/Tests/ShaderDrawGLES.h"
#include "Runtime/Shaders/ShaderImpl/Tests/ShaderTestSupport.h"
#include "Tools/DataWriters/ObjectFileWriter.h"

#include <string>
#include <vector>

namespace
{
using namespace shadertest;
using shaderdraw::Pixel;

// The fixture for the tests below. A shader goes from source text to stored bytes, into a file,
// and back through the persistent manager before it is drawn, so a wrong pixel can come from any
// of those steps. The fixture owns the shaders loaded this way until TearDown.
class ShaderPixelTest : public ShaderDrawGLESTest
{
protected:
    void SetUp() override
    {
        ShaderDrawGLESTest::SetUp();
        m_Sources.Glsl("red.glsl", SolidGlsl("1.0, 0.0, 0.0, 1.0"));
        m_Sources.Glsl("green.glsl", SolidGlsl("0.0, 1.0, 0.0, 1.0"));
    }
    void TearDown() override
    {
        // The loaded shaders go before the base fixture is taken down, the reverse of the order in
        // SetUp.
        for (Shader* shader : m_Shaders)
            DeleteObjectAndUnregister(shader);
        m_Shaders.clear();
        ShaderDrawGLESTest::TearDown();
    }

    // A shader written into a file of its own and loaded from it by the persistent manager.
    Shader* LoadFromFile(const std::string& name, const std::string& source)
    {
        BuiltShader built = m_Sources.Build(source);
        const std::vector<uint8_t> file = WriteShaderFile(built);
        // The built shader is destroyed before the load, so what is drawn later can come from the
        // bytes of the file alone.
        DeleteObjectAndUnregister(built.shader);
        m_Folder.WriteFile(name, std::string(file.begin(), file.end()));
        // Local ID 1 is the shader's ID in the file just written. A failed load or an object of
        // another type gives null, which each test checks before it goes on.
        Shader* shader = object_cast<Shader>(GetPersistentManager().LoadByInstanceID(
            GetPersistentManager().InstanceIDForPathAndLocalID(core::string(name.c_str()), 1)));
        if (shader != nullptr)
            m_Shaders.push_back(shader);
        return shader;
    }
    // The engine's own error shader, from a built-in resources file holding it under file ID 17.
    void LoadErrorShader()
    {
        BuiltShader built;
        std::string error;
        const std::string path = ZORVA_SOURCE_DIR "/content/player/shaders/Internal-ErrorShader.shader";
        // A failed ASSERT leaves this helper only; the calling test carries on after it.
        ASSERT_TRUE(BuildShaderFromFile(path, Es3Targets(), built, error)) << error;
        ObjectFileWriter writer({{17, built.shader}});
        // The writer's own bytes for the object are replaced by bytes that also hold the compiled
        // programs. Without them the loaded error shader would have nothing to draw with.
        writer.objects[0].bytes = SpliceShaderBlobSection(*built.shader, writer.objects[0].bytes, built.blobs);
        const std::vector<uint8_t> file = writer.Write();
        DeleteObjectAndUnregister(built.shader);
        // The folder and the file have to exist before InitBuiltinResources runs, as the error
        // shader is expected right after that call.
        m_Folder.MakeFolder("Library");
        m_Folder.WriteFile("Library/zorva default resources", std::string(file.begin(), file.end()));
        InitBuiltinResources();
        ASSERT_NE(nullptr, Shader::GetErrorShader());
        // The error shader's own runtime form is the one every unsupported shader uses.
        ASSERT_NE(nullptr, Shader::GetErrorShaderImpl());
        // One shared runtime form lets a test recognise a shader that fell back by comparing
        // pointers.
        ASSERT_EQ(Shader::GetErrorShaderImpl(), Shader::GetErrorShader()->GetShaderImpl());
        ASSERT_EQ(1, Shader::GetErrorShaderImpl()->GetSubShaderCount());
    }

    // Looks the pass up afresh on every call. Once a shader has switched to the error shader's
    // runtime form, this returns the error shader's pass, so callers should not keep the reference
    // across such a switch.
    ShaderPass& FirstPass(Shader& shader) { return *shader.GetShaderImpl()->GetActiveSubShader().GetPass(0); }

    // GLSL sources live in this helper's own temporary folder, while the finished shader files go
    // to m_Folder.
    ShaderSourceFolder m_Sources;
    std::vector<Shader*> m_Shaders;
};

const Pixel kRed = {255, 0, 0, 255}, kGreen = {0, 255, 0, 255}, kMagenta = {255, 0, 255, 255};

TEST_F(ShaderPixelTest, AQuadDrawnAfterApplyingAShaderReadFromItsFileShowsItsColourExactly)
{
    // The fragment stage writes the uniform unchanged, so the pixel shows directly which value of
    // _Tint reached the program.
    m_Sources.Glsl("tint.glsl", "#ifdef VERTEX\n"
                                "ZORVA_VERTEX_INPUT highp vec4 in_POSITION0;\n"
                                "void main() { gl_Position = zorva_MatrixVP * (zorva_ObjectToWorld * in_POSITION0); }\n"
                                "#endif\n"
                                "#ifdef FRAGMENT\n"
                                "uniform highp vec4 _Tint;\n"
                                "ZORVA_FRAGMENT_OUTPUT\n"
                                "void main() { ZORVA_FRAG_COLOR = _Tint; }\n"
                                "#endif\n");
    Shader* shader = LoadFromFile("tint.shader", "shader Test/Tint\nproperty _Tint color 0.2 0.4 0.6 1\n"
                                                 "subshader\npass\ncull 0\nvariant tint.glsl\n");
    ASSERT_NE(nullptr, shader);
    ASSERT_TRUE(shader->IsSupported());
    // The material's value of the property (here the shader's default, as a material starts with it).
    ShaderPropertySheet* defaults = shader->CreateDefaultPropertiesCopy(kMemTempAlloc);
    // The sheet the fixture made is released before its pointer is overwritten; the copy of the
    // defaults then takes its place as the material.
    m_Material->Release();
    m_Material = defaults;
    DrawWith(FirstPass(*shader));
    // The defaults scale to whole bytes: 0.2 * 255 = 51, 0.4 * 255 = 102, 0.6 * 255 = 153. The two
    // opposite corners checked next show that the quad covers the whole 64 x 64 target.
    EXPECT_EQ((Pixel{51, 102, 153, 255}), Capture());
    EXPECT_EQ((Pixel{51, 102, 153, 255}), Capture(0, 0));
    EXPECT_EQ((Pixel{51, 102, 153, 255}), Capture(63, 63));
    const float orange[4] = {1.0f, 0.5f, 0.0f, 1.0f};
    // Changed after the first draw, so the second apply has to send the new value and not keep the
    // old one. 0.5 * 255 = 127.5 is read back as 128.
    m_Material->SetVector(GetPropertyID("_Tint"), orange);
    DrawWith(FirstPass(*shader));
    EXPECT_EQ((Pixel{255, 128, 0, 255}), Capture());
}

TEST_F(ShaderPixelTest, TwoVariantsFollowTheKeywordSet)
{
    Shader* shader = LoadFromFile("variants.shader", "shader Test/Variants\nsubshader\npass\ncull 0\n"
                                                     "variant green.glsl\nvariant red.glsl MAKE_IT_RED\n");
    ASSERT_NE(nullptr, shader);
    // This set belongs to the global pass context, not to the shader, which is why the test
    // empties it at the end.
    ShaderKeywordSet& keywords = GetGlobalPassContext().m_Keywords;
    const int red = shader->GetKeywordMaps().LookupIndex("MAKE_IT_RED");
    // The second false checks the way back: the red variant must not stick once its keyword is
    // off.
    for (bool enabled : {false, true, false})
    {
        if (enabled)
            keywords.Enable(red);
        else
            keywords.Disable(red);
        DrawWith(FirstPass(*shader));
        EXPECT_EQ(enabled ? kRed : kGreen, Capture()) << enabled;
    }
    // An unrelated keyword picks the variant without the unwanted one.
    keywords.Enable(shader->GetKeywordMaps().LookupIndex("SOMETHING_ELSE"));
    DrawWith(FirstPass(*shader));
    EXPECT_EQ(kGreen, Capture());
    keywords.Reset();
}

TEST_F(ShaderPixelTest, BlendFactorsBoundToPropertiesBlendAsTheMaterialSetsThem)
{
    // Alpha 0.5 makes the two blend states tell apart: opaque leaves white, blended lets the clear
    // colour through.
    m_Sources.Glsl("half.glsl", SolidGlsl("1.0, 1.0, 1.0, 0.5"));
    Shader* shader = LoadFromFile("blend.shader", "shader Test/Blend\nproperty _SrcBlend float 1\n"
                                                  "property _DstBlend float 0\nsubshader\npass\ncull 0\n"
                                                  "src [_SrcBlend]\ndst [_DstBlend]\nvariant half.glsl\n");
    ASSERT_NE(nullptr, shader);
    ShaderPass& pass = FirstPass(*shader);
    EXPECT_FALSE(pass.GetState().ReadsProperties());
    // Two materials prepare their states under their keys: one opaque, one alpha-blended.
    ShaderPropertySheet* opaque = shader->CreateDefaultPropertiesCopy(kMemTempAlloc);
    ShaderPropertySheet* blended = shader->CreateDefaultPropertiesCopy(kMemTempAlloc);
    blended->SetFloat(GetPropertyID("_SrcBlend"), 5.0f);
    blended->SetFloat(GetPropertyID("_DstBlend"), 10.0f);
    // The first argument is the key the state is stored under; DrawWith names the same key as its
    // last argument to pick it.
    pass.GetState().CacheStates(1, opaque, &GetGlobalPassContext().m_Properties);
    pass.GetState().CacheStates(2, blended, &GetGlobalPassContext().m_Properties);
    EXPECT_EQ(2u, pass.GetState().GetCachedStateCount());

    m_Material->Release();
    m_Material = blended;
    DrawWith(pass, ColorRGBAf(0, 0, 1, 1), 2);
    // White at alpha 0.5 over opaque blue.
    const Pixel mixed = Capture();
    // Red and green are 0.5 * 1 + 0.5 * 0 = 0.5, which is 127.5 as a byte and may round either
    // way, hence the tolerance of 1. Blue is 0.5 * 1 + 0.5 * 1 = 1, exactly 255.
    EXPECT_NEAR(128, mixed[0], 1);
    EXPECT_NEAR(128, mixed[1], 1);
    EXPECT_EQ(255, mixed[2]);
    // The alpha factors keep their defaults (one, zero).
    EXPECT_NEAR(128, mixed[3], 1);
    // The material is still the blended sheet, yet key 1 gives the opaque result: the state comes
    // from the key and not from the sheet bound at the draw.
    DrawWith(pass, ColorRGBAf(0, 0, 1, 1), 1);
    EXPECT_EQ((Pixel{255, 255, 255, 128}), Capture());
    // Only the blended sheet was handed to m_Material, so this one is released here.
    opaque->Release();
}

TEST_F(ShaderPixelTest, AnUnsupportedShaderDrawsMagenta)
{
    // Loaded first, so that the error shader's runtime form exists when the unsupported shader
    // needs it.
    LoadErrorShader();
    // Switched off before the shader is loaded. Its single pass is tagged Deferred, so no
    // subshader is left that can run.
    GetGraphicsCaps().supportsDeferredShading = false;
    Shader* shader = LoadFromFile("deferred.shader", "shader Test/DeferredOnly\nsubshader\npass\n"
                                                     "tag LightMode Deferred\nvariant green.glsl\n");
    ASSERT_NE(nullptr, shader);
    EXPECT_FALSE(shader->IsSupported());
    EXPECT_EQ(Shader::GetErrorShaderImpl(), shader->GetShaderImpl());
    // FirstPass now returns the error shader's pass. The shader's own variant would have drawn
    // green, so magenta shows that the fallback took place.
    DrawWith(FirstPass(*shader));
    EXPECT_EQ(kMagenta, Capture());
}

TEST_F(ShaderPixelTest, AVariantThatDoesNotLinkIsExcludedAndTheNextBestDraws)
{
    LoadErrorShader();
    // The fragment stage reads a varying the vertex stage never writes with that type: the link fails.
    m_Sources.Glsl("broken.glsl", "#ifdef VERTEX\n"
                                  "ZORVA_VERTEX_INPUT highp vec4 in_POSITION0;\n"
                                  "out highp vec2 shade;\n"
                                  "void main() { shade = vec2(1.0); gl_Position = in_POSITION0; }\n"
                                  "#endif\n"
                                  "#ifdef FRAGMENT\n"
                                  "in highp vec4 shade;\n"
                                  "ZORVA_FRAGMENT_OUTPUT\n"
                                  "void main() { ZORVA_FRAG_COLOR = shade; }\n"
                                  "#endif\n");
    Shader* shader = LoadFromFile("broken.shader", "shader Test/Broken\nsubshader\npass\ncull 0\n"
                                                   "variant green.glsl\nvariant broken.glsl WANTED\n");
    ASSERT_NE(nullptr, shader);
    ShaderKeywordSet& keywords = GetGlobalPassContext().m_Keywords;
    // With WANTED on, the broken variant is the better match and is tried before the green one.
    keywords.Enable(shader->GetKeywordMaps().LookupIndex("WANTED"));
    // The first frame meets the link failure and the second draws after the variant has been
    // dropped; both have to show green.
    for (int frame = 0; frame < 2; ++frame)
    {
        DrawWith(FirstPass(*shader));
        EXPECT_EQ(kGreen, Capture()) << frame;
    }
    const Program& program = *FirstPass(*shader).GetState().GetProgram(1);
    // One of the two variants is left, and its empty keyword set identifies it as the one from
    // green.glsl.
    EXPECT_EQ(1u, program.GetSubProgramCount());
    EXPECT_TRUE(program.GetSubProgram(0)->GetKeywords().IsEmpty());
    keywords.Reset();

    // A pass left without variants draws with the error shader and queues its shader for the check, which
    // then switches the shader to the error shader.
    Shader* lonely = LoadFromFile("lonely.shader", "shader Test/Lonely\nsubshader\npass\ncull 0\n"
                                                   "variant broken.glsl\n");
    ASSERT_NE(nullptr, lonely);
    DrawWith(FirstPass(*lonely));
    EXPECT_EQ(kMagenta, Capture());
    // Drawing magenta does not change the shader itself; it stays supported until
    // HandleShaderErrors works through the queue.
    EXPECT_TRUE(lonely->IsSupported());
    Shader::HandleShaderErrors();
    EXPECT_FALSE(lonely->IsSupported());
}
} // namespace
