// Light set-up as a shader on Mesa sees it: the forward-add and forward-base uploads of a spot light with a
// cookie reach a test program's built-in light parameters, its cookie and its keyword variant, read back as
// float colours.

#include "Runtime/Camera/Culling/PerObjectLightCulling.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/LightUtil.h"
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Shaders/ShaderImpl/Tests/ShaderDrawGLES.h"
#include "Runtime/Shaders/ShaderImpl/Tests/ShaderTestSupport.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace
{
using namespace shadertest;
// Four pixels of four float channels, the result of one draw.
typedef std::array<std::array<float, 4>, 4> Row;

// Pixel 0 _LightColor0, 1 _WorldSpaceLightPos0, 2 the cookie at a world point through zorva_WorldToLight,
// 3 the variant's mark. The SPOT variant marks 1, the other -2.
const char* kAddGlsl = "#ifdef VERTEX\n"
                       "ZORVA_VERTEX_INPUT highp vec4 in_POSITION0;\n"
                       "void main() { gl_Position = zorva_MatrixVP * (zorva_ObjectToWorld * in_POSITION0); }\n"
                       "#endif\n"
                       "#ifdef FRAGMENT\n"
                       "uniform highp vec4 _LightColor0;\n"
                       "uniform highp vec4 _WorldSpaceLightPos0;\n"
                       "uniform highp mat4 zorva_WorldToLight;\n"
                       "uniform highp sampler2D _LightTexture0;\n"
                       "ZORVA_FRAGMENT_OUTPUT\n"
                       "void main() {\n"
                       "  highp vec4 p = zorva_WorldToLight * vec4(2.5, -2.5, 5.0, 1.0);\n"
                       "  highp vec2 uv = p.xy / p.w + 0.5;\n"
                       "  highp vec4 v[4] = vec4[4](_LightColor0, _WorldSpaceLightPos0, texture(_LightTexture0, uv),"
                       " vec4(1.0));\n"
                       "  ZORVA_FRAG_COLOR = v[int(gl_FragCoord.x)];\n"
                       "}\n"
                       "#endif\n";
// Writes -2 to all pixels, so reading any one of them is enough to tell that this variant ran.
const char* kOtherGlsl = "#ifdef VERTEX\n"
                         "ZORVA_VERTEX_INPUT highp vec4 in_POSITION0;\n"
                         "void main() { gl_Position = zorva_MatrixVP * (zorva_ObjectToWorld * in_POSITION0); }\n"
                         "#endif\n"
                         "#ifdef FRAGMENT\n"
                         "ZORVA_FRAGMENT_OUTPUT\n"
                         "void main() { ZORVA_FRAG_COLOR = vec4(-2.0); }\n"
                         "#endif\n";
// Forward base: pixel 0 the four-light x positions, 1 their attenuations, 2 _LightColor0, 3 the mark of the
// DIRECTIONAL VERTEXLIGHT_ON variant.
const char* kBaseGlsl = "#ifdef VERTEX\n"
                        "ZORVA_VERTEX_INPUT highp vec4 in_POSITION0;\n"
                        "void main() { gl_Position = zorva_MatrixVP * (zorva_ObjectToWorld * in_POSITION0); }\n"
                        "#endif\n"
                        "#ifdef FRAGMENT\n"
                        "uniform highp vec4 zorva_4LightPosX0;\n"
                        "uniform highp vec4 zorva_4LightAtten0;\n"
                        "uniform highp vec4 _LightColor0;\n"
                        "ZORVA_FRAGMENT_OUTPUT\n"
                        "void main() {\n"
                        "  highp vec4 v[4] = vec4[4](zorva_4LightPosX0, zorva_4LightAtten0, _LightColor0, vec4(3.0));\n"
                        "  ZORVA_FRAG_COLOR = v[int(gl_FragCoord.x)];\n"
                        "}\n"
                        "#endif\n";

class LightSetupGLESTest : public ShaderDrawGLESTest
{
protected:
    void TearDown() override
    {
        // A test loads only one of the two shaders, so the other pointer is still null. They are
        // deleted before the base class tears down what they were loaded with.
        for (Shader* shader : {m_Add, m_Base})
            if (shader != nullptr)
                DeleteObjectAndUnregister(shader);
        ShaderDrawGLESTest::TearDown();
    }

    Shader* Load(const char* name, const char* variants)
    {
        // The variant lines are appended to a fixed pass header. Each names a GLSL source and then
        // the keywords it is for; the one without keywords is drawn when the others don't match.
        Shader* shader =
            LoadBuilt(m_Sources.Build(std::string("shader Test/") + name + "\nsubshader\npass\ncull 0\n" + variants));
        // An EXPECT is used because ASSERT macros can't stand in a function that returns a value.
        // The caller therefore checks for null itself.
        EXPECT_TRUE(shader != nullptr && shader->IsSupported());
        return shader;
    }

    // Draws with whatever light parameters and keywords are set at that moment, so the light
    // set-up has to come first.
    Row DrawRow(Shader& shader)
    {
        const std::vector<std::array<float, 4>> pixels =
            DrawFloatRow(*shader.GetShaderImpl()->GetActiveSubShader().GetPass(0), 4);
        Row row = {};
        // The row has room for exactly the four pixels requested above; the copy itself checks no
        // bounds.
        std::copy(pixels.begin(), pixels.end(), row.begin());
        return row;
    }

    // A spot light at the origin looking along +z, range 10, angle 90, with a 2 x 2 cookie whose lower right texel
    // is orange.
    void MakeSpot(SharedLightData& spot)
    {
        spot.type = kLightSpot;
        spot.range = 10.0f;
        spot.spotAngle = 90.0f;
        spot.intensity = 1.0f;
        spot.color = ColorRGBAf(0.5f, 0.25f, 1.0f, 1.0f);
        spot.localToWorld.SetIdentity();
        spot.worldToLocal.SetIdentity();
        // Precalc derives the shader parameters from the fields set above, so it comes after them.
        // A test that changes the type or the matrices later has to call it again.
        spot.Precalc(true);
        spot.hasCookie = true;
        // The first row of texels is the bottom one, so the second texel, the orange one, is at
        // the lower right.
        const std::vector<uint8_t> texels = {0, 0, 255, 255, 255, 128, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255};
        // The texture is kept in the fixture and not in the light. The test passes it to the
        // set-up call itself.
        m_Cookie = UploadTexture(2, 2, texels);
    }

    static void Expect(const std::array<float, 4>& expected, const std::array<float, 4>& actual, const char* what)
    {
        // The tolerance is just above half a step of an 8-bit channel, 1/510 or about 0.00196,
        // since the cookie is stored in bytes.
        for (size_t i = 0; i < 4; ++i)
            EXPECT_NEAR(expected[i], actual[i], 2e-3f) << what << " component " << i;
    }

    ShaderSourceFolder m_Sources;
    Shader* m_Add = nullptr;
    Shader* m_Base = nullptr;
    TextureID m_Cookie = 0;
};

TEST_F(LightSetupGLESTest, AForwardAddSpotLightReachesTheShaderWithItsCookieAndKeyword)
{
    m_Sources.Glsl("add.glsl", kAddGlsl);
    m_Sources.Glsl("other.glsl", kOtherGlsl);
    m_Add = Load("LightAdd", "variant other.glsl\nvariant add.glsl SPOT\n");
    ASSERT_NE(nullptr, m_Add);
    SharedLightData spot(kMemCamera);
    MakeSpot(spot);
    SetupForwardAddLight(spot, GetGlobalPassContext(), m_Cookie, nullptr, nullptr, 0.5f, *m_Device);
    const Row row = DrawRow(*m_Add);
    // The expected colour starts from the light's computed parameters and not from the colour it
    // was given, so only the fade of 0.5 is tested here. It scales all four components.
    const Vector4f& c = spot.shaderParameters.color;
    Expect({c.x * 0.5f, c.y * 0.5f, c.z * 0.5f, c.w * 0.5f}, row[0], "faded colour");
    Expect({0, 0, 0, 1}, row[1], "position");
    // At depth 5 a cone of 90 degrees is 10 wide, so the shader's point gives u = 2.5 / 10 + 0.5 =
    // 0.75 and v = -2.5 / 10 + 0.5 = 0.25. That is the centre of the orange texel, where filtering
    // can't mix in its neighbours.
    Expect({1.0f, 128.0f / 255.0f, 0.0f, 1.0f}, row[2], "the cookie texel the light matrix points at");
    Expect({1, 1, 1, 1}, row[3], "the SPOT variant");

    // The same light as a point light switches the variant away from SPOT.
    spot.type = kLightPoint;
    spot.hasCookie = false;
    spot.Precalc(true);
    // The SPOT keyword is still on from the first call, so this set-up has to switch it off and
    // not just leave it unset.
    SetupForwardAddLight(spot, GetGlobalPassContext(), 0, nullptr, nullptr, 1.0f, *m_Device);
    Expect({-2, -2, -2, -2}, DrawRow(*m_Add)[0], "the variant without SPOT");
}

TEST_F(LightSetupGLESTest, ForwardBaseUploadsTheMainLightAndTheSpotAsVertexLight)
{
    m_Sources.Glsl("base.glsl", kBaseGlsl);
    m_Sources.Glsl("other.glsl", kOtherGlsl);
    m_Base = Load("LightBase", "variant other.glsl\nvariant base.glsl DIRECTIONAL VERTEXLIGHT_ON\n");
    ASSERT_NE(nullptr, m_Base);

    VisibleLightSet set;
    SharedLightData* sun = ZORVA_NEW(SharedLightData, kMemCamera)(kMemCamera);
    sun->type = kLightDirectional;
    sun->color = ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f);
    sun->Precalc(true);
    SharedLightData* spot = ZORVA_NEW(SharedLightData, kMemCamera)(kMemCamera);
    MakeSpot(*spot);
    // Moving the light changes both matrices. The inverse is computed again from the new one, and
    // Precalc follows so that the shader parameters match.
    spot->localToWorld.SetTranslate(Vector3f(3, 0, 0));
    spot->localToWorld.InvertAffine(spot->worldToLocal);
    spot->Precalc(true);
    for (SharedLightData* data : {sun, spot})
    {
        VisibleLight record = MakeVisibleLight(*data, false);
        // The record holds a reference of its own, so the one from the creation can be released.
        // The light stays alive through the set, which is why sun may still be read further down.
        data->Release();
        record.onScreen = true;
        set.lights.push_back(record);
    }
    // The sun was added first, so it is light 0 and serves as the main light.
    set.hasMainLight = true;
    // A budget of no pixel lights makes the spot a vertex light.
    const PerObjectLightEntry entries[2] = {{0, 10.0f}, {1, 5.0f}};
    RenderNode node;
    std::memset(static_cast<void*>(&node), 0, sizeof(node));
    // After the zeroing this index would name volume 0, so it is set to -1 for none.
    node.lightProbeProxyVolumeIndex = -1;
    ForwardLightInput input;
    input.maxPixelLights = 0;
    ForwardLightBuffer buffer(kMemTempAlloc);
    // The builder returns an offset into the buffer, and the record is looked up from it
    // afterwards. The reference is only good while the buffer exists and is not added to.
    const size_t offset = BuildForwardLightRecord(buffer, entries, 2, set, node, nullptr, false, input, 0.0f, nullptr);
    const ForwardLightRecord& record = GetForwardLightRecord(buffer, offset);
    ASSERT_EQ(1, record.vertexLightCount);
    SetupForwardBaseLights(record, GetGlobalPassContext(), nullptr, nullptr, *m_Device);
    const Row row = DrawRow(*m_Base);
    Expect({3, 0, 0, 0}, row[0], "vertex light x positions");
    // The spot's range is 10, so its value is 25 / 100 = 0.25. The three empty slots have position
    // 0 and attenuation 1.
    Expect({0.25f, 1, 1, 1}, row[1], "25 / range squared, 1 in empty slots");
    const Vector4f& c = sun->shaderParameters.color;
    Expect({c.x, c.y, c.z, c.w}, row[2], "main light colour");
    Expect({3, 3, 3, 3}, row[3], "the DIRECTIONAL VERTEXLIGHT_ON variant");
}
} // namespace
