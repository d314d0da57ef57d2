/*
 * Checks how GLSL text becomes linked programs, parameter layouts and uniform values on an OpenGL
 * ES context. The fixture creates programs through a recording device and keeps the program and
 * its layout, while call counters and log captures show what happened on the way. Tests that move
 * values follow one path: a property sheet is turned into a byte stream by PrepareValuesFromSheet,
 * ApplyParameters takes the stream, and PrepareDraw makes the right variant current. The context
 * level picked by each fixture or case decides how the source text is patched and which shader
 * features are available.
 */
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Tests/Support/GLCallCounter.h"
#include "Tests/Support/GLDeviceTestContext.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>

namespace
{
// A full-target quad made from the vertex index, wound clockwise (the device's front faces), in the colour a
// fragment block gives.
const char* const kQuadVertex = "#ifdef VERTEX\n"
                                "void main()\n"
                                "{\n"
                                "    vec2 p = vec2(float(gl_VertexID >> 1), float(gl_VertexID & 1)) * 2.0 - 1.0;\n"
                                "    gl_Position = vec4(p, 0.0, 1.0);\n"
                                "}\n"
                                "#endif\n";

// Program creation on a published OpenGL ES 3 renderer at a context level.
class GlslProgramTest : public testing::Test
{
protected:
    // Members are built in declaration order, so the context in m_Gl exists before m_Device and
    // outlives it. The device becomes the global one here, before SetUp or any test body runs.
    explicit GlslProgramTest(int32_t level = kContextLevelES32) : m_Gl(level), m_Device(kGfxRendererOpenGLES3x)
    {
        m_PreviousDevice = GetUncheckedRealGfxDevice();
        SetRealGfxDevice(&m_Device);
    }
    // This body runs before the members are destroyed, so the global pointer has left m_Device by
    // the time that object goes away.
    ~GlslProgramTest() override { SetRealGfxDevice(m_PreviousDevice); }
    void SetUp() override { ASSERT_TRUE(m_Gl.IsValid()); }

    // Creates through the device; the test owns the program and its layout.
    GlslGpuProgramGLES* Create(const std::string& source, int32_t type = kGpuProgramGLES3)
    {
        // m_Info works in both directions: a test may set shaderName beforehand, and the call
        // leaves the layout, the source map and the property names in it.
        GpuProgram* program =
            m_Device.CreateGpuProgram(type, reinterpret_cast<const uint8_t*>(source.data()), source.size(), m_Info);
        // This runs even when creation returned null. Each call replaces the layout and program of
        // the one before, so pointers taken from an earlier Create or FindValue are dead after the
        // next.
        m_Parameters.reset(m_Info.TakeParameters());
        m_Program.reset(static_cast<GlslGpuProgramGLES*>(program));
        return m_Program.get();
    }

    // Looks only through the layout's loose values; members of constant buffers sit in the lists
    // of their own buffer. The result points into m_Parameters, and null means the name is absent.
    const ValueParameter* FindValue(const char* name) const
    {
        for (const ValueParameter& v : m_Parameters->GetValues())
        {
            if (v.name == GetPropertyID(name))
                return &v;
        }
        return nullptr;
    }

    GLDeviceTestContext m_Gl;
    RecordingGfxDevice m_Device;
    GfxDevice* m_PreviousDevice = nullptr;
    GpuProgramCreationParameters m_Info;
    std::unique_ptr<GpuProgramParameters> m_Parameters;
    // Declared last and so destroyed first, while the layout, the device and the context are all
    // still alive.
    std::unique_ptr<GlslGpuProgramGLES> m_Program;
};

// The same fixture one step down, at a level where the version directive is left as written and
// uniforms are declared without explicit bindings.
class GlslProgramES30Test : public GlslProgramTest
{
protected:
    GlslProgramES30Test() : GlslProgramTest(kContextLevelES30) {}
};

// The version argument heads the text because GLSL ES wants the directive first. It may carry
// further lines, which then apply to both stages. The declaration goes into the fragment block
// only, and color is any vec4 expression: "_Tint" yields "fragColor = _Tint;".
std::string ColorProgram(const char* version, const char* declaration, const char* color)
{
    return std::string(version) + "\nprecision highp float;\n" + kQuadVertex + "#ifdef FRAGMENT\n" + declaration +
           "\nout vec4 fragColor;\nvoid main() { fragColor = " + color + "; }\n#endif\n";
}
} // namespace

TEST_F(GlslProgramTest, CreationByListedTypes)
{
    // Mesa at ES 3.2 lists the types 4, 3 and 2.
    const std::string source = ColorProgram("#version 300 es", "", "vec4(1.0)");
    for (int32_t type = 2; type <= 8; ++type)
    {
        SCOPED_TRACE(type);
        GlslGpuProgramGLES* program = Create(source, type);
        // Types 2 to 4 give a program and 5 to 8 give null, so an unlisted type is told apart from
        // a source that fails to compile.
        EXPECT_EQ(type <= 4, program != nullptr);
        if (program != nullptr)
        {
            EXPECT_TRUE(program->IsSupported());
            // The backend type is 6 whichever of the three listed types was asked for.
            EXPECT_EQ(6, program->GetBackendType());
        }
    }
    // A source that does not compile still returns an object; the failure shows in IsSupported and
    // in the console note, which takes the shader's name from m_Info.
    LogCapture log;
    m_Info.shaderName = "Broken";
    GlslGpuProgramGLES* broken = Create(std::string("#version 300 es\n") + "#ifdef VERTEX\nbroken\n#endif\n");
    ASSERT_NE(nullptr, broken);
    EXPECT_FALSE(broken->IsSupported());
    EXPECT_NE(std::string::npos, log.Console().find("Note: Creation of internal variant of shader 'Broken' failed.\n"));
}

// A plain TEST without a fixture, because these helpers only edit text and need neither context
// nor device.
TEST(GlslSourcePatches, VersionDefinesAndInstancingSize)
{
    // Raising to 3 and 2 turns "300 es" into "320 es" and leaves "#version 100" alone. The third
    // case pins down that the first directive in the text is the one rewritten, even inside a
    // comment, and that a later one stays as it is. Text without a directive comes back unchanged.
    const struct
    {
        const char* text;
        const char* expected;
    } versions[] = {
        {"#version 300 es\nvoid main(){}", "#version 320 es\nvoid main(){}"},
        {"#version 100\nvoid main(){}", "#version 100\nvoid main(){}"},
        {"// #version 310 es\n#version 300 es", "// #version 320 es\n#version 300 es"},
        {"no directive", "no directive"},
    };
    for (const auto& c : versions)
    {
        core::string text(c.text);
        RaiseShaderVersion(text, 3, 2);
        EXPECT_STREQ(c.expected, text.c_str());
    }
    // The define is switched off by turning its 1 into 0, so the rest of the text keeps its
    // position. The result tells whether the define was found.
    core::string defines("#define HLSLCC_ENABLE_UNIFORM_BUFFERS 1\nx");
    EXPECT_TRUE(DisableShaderDefine(defines, "#define HLSLCC_ENABLE_UNIFORM_BUFFERS 1"));
    EXPECT_STREQ("#define HLSLCC_ENABLE_UNIFORM_BUFFERS 0\nx", defines.c_str());
    EXPECT_FALSE(DisableShaderDefine(defines, "#define ZORVA_SUPPORTS_UNIFORM_LOCATION 1"));

    // The list holds the offsets at which the macro name starts, here just 0. The name has 35
    // characters, so 128 is written as 3 digits and 32 spaces; the text keeps its length and other
    // recorded offsets stay valid.
    core::string macro("ZORVA_RUNTIME_INSTANCING_ARRAY_SIZE;");
    WriteInstancingArraySize(macro, {0}, 128);
    EXPECT_STREQ((std::string("128") + std::string(32, ' ') + ";").c_str(), macro.c_str());
}

TEST_F(GlslProgramTest, VersionIsRaisedToTheDriversAtExplicitLocationLevels)
{
    // The raised version comes from these caps, so the test means something only if they say 3.2.
    ASSERT_EQ(3, GetGraphicsCaps().gles.majorVersion);
    ASSERT_EQ(2, GetGraphicsCaps().gles.minorVersion);
    // gl_PrimitiveID in a fragment shader needs GLSL ES 3.20: it compiles only once the version is raised.
    const std::string source = ColorProgram("#version 300 es", "", "vec4(float(gl_PrimitiveID))");
    GlslGpuProgramGLES* program = Create(source);
    ASSERT_NE(nullptr, program);
    EXPECT_TRUE(program->IsSupported());
}

TEST_F(GlslProgramES30Test, VersionStaysBelowExplicitLocationLevels)
{
    // The compile failure is expected here, so its messages are captured.
    LogCapture log;
    const std::string source = ColorProgram("#version 300 es", "", "vec4(float(gl_PrimitiveID))");
    GlslGpuProgramGLES* program = Create(source);
    ASSERT_NE(nullptr, program);
    // The same text links at ES 3.2 in the test above; here the directive stays at 300 es, where
    // gl_PrimitiveID is unknown to the fragment shader.
    EXPECT_FALSE(program->IsSupported());
}

TEST_F(GlslProgramTest, StagesWithoutBlocksAreNotCompiled)
{
    // No VERTEX block: only the fragment shader is made, and the program cannot link.
    {
        LogCapture log;
        // Wraps the API just before Create, so only the calls of this one creation are counted.
        GLCallCounter counter(m_Gl.Api());
        GlslGpuProgramGLES* program = Create("#version 300 es\n#ifdef FRAGMENT\nout highp vec4 c;\n"
                                             "void main() { c = vec4(1.0); }\n#endif\n");
        ASSERT_NE(nullptr, program);
        EXPECT_FALSE(program->IsSupported());
        EXPECT_EQ(1, counter.Count("glCreateShader"));
    }
    // Without vertex texture fetch a vertex text that samples makes no vertex shader.
    GetGraphicsCaps().gles.hasVertexTextureFetch = 0;
    LogCapture log;
    GLCallCounter counter(m_Gl.Api());
    // The sampling is recognised from the text alone: the word tex2D stands in a comment, passed
    // in as a second line of the version argument, and the vertex code never samples.
    GlslGpuProgramGLES* program = Create(ColorProgram("#version 300 es\n// reads tex2D", "", "vec4(1.0)"));
    ASSERT_NE(nullptr, program);
    // The one shader made is the fragment shader.
    EXPECT_EQ(1, counter.Count("glCreateShader"));
    EXPECT_NE(std::string::npos, log.Console().find("GLES20: vprog textures are used, but not supported.\n"));
}

TEST_F(GlslProgramTest, AttributesAreBoundByNameInTableOrder)
{
    // The text declares in_TEXCOORD0 before in_POSITION0, so locations handed out in declaration
    // order would be the reverse of those expected below.
    const std::string source = "#version 300 es\n"
                               "#ifdef VERTEX\n"
                               "in vec4 in_TEXCOORD0;\nin vec4 in_POSITION0;\nout vec4 uv;\n"
                               "void main() { uv = in_TEXCOORD0; gl_Position = in_POSITION0; }\n"
                               "#endif\n"
                               "#ifdef FRAGMENT\nprecision mediump float;\nin vec4 uv;\nout vec4 c;\n"
                               "void main() { c = uv; }\n#endif\n";
    GlslGpuProgramGLES* program = Create(source);
    ASSERT_NE(nullptr, program);
    // Bits 0 and 4 mark the two inputs in use. The locations checked below are 0 and 1, so they
    // count the inputs present and do not repeat the bit numbers.
    EXPECT_EQ(0b10001, program->GetSourceMap());
    EXPECT_EQ(0b10001, m_Info.sourceMap);
    ApiGLES& api = m_Gl.Api();
    EXPECT_EQ(0, api.gl.glGetAttribLocation(program->GetCurrentProgram(), "in_POSITION0"));
    EXPECT_EQ(1, api.gl.glGetAttribLocation(program->GetCurrentProgram(), "in_TEXCOORD0"));
}

TEST_F(GlslProgramES30Test, ReflectionOfMatricesSamplersAndArrays)
{
    // GL may report a shorter active size when the compiler sees that the tail of an array is
    // unused. The indices gl_VertexID & 7 and gl_VertexID % 3 can reach every element, and _Single
    // reads its four vectors one by one, so the sizes below are the declared ones.
    const std::string source =
        "#version 300 es\nprecision highp float;\n"
        "#ifdef VERTEX\n"
        "uniform vec4 hlslcc_mtx4x4_Single[4];\n"
        "uniform vec4 hlslcc_mtx3x4_Pair[8];\n"
        "uniform vec4 _Values[3];\n"
        "uniform mat4 zorva_MatrixVP;\n"
        "void main()\n{\n"
        "    vec4 p = hlslcc_mtx4x4_Single[0] + hlslcc_mtx4x4_Single[1] + hlslcc_mtx4x4_Single[2] +\n"
        "             hlslcc_mtx4x4_Single[3] + hlslcc_mtx3x4_Pair[gl_VertexID & 7] + _Values[gl_VertexID % 3];\n"
        "    gl_Position = zorva_MatrixVP * p;\n}\n"
        "#endif\n"
        "#ifdef FRAGMENT\n"
        "uniform highp sampler2DShadow hlslcc_zcmp_ShadowMap;\nuniform sampler2D _MainTex;\n"
        "out vec4 c;\n"
        "void main() { c = texture(_MainTex, vec2(0.5)) * texture(hlslcc_zcmp_ShadowMap, vec3(0.5)); }\n"
        "#endif\n";
    GlslGpuProgramGLES* program = Create(source);
    ASSERT_NE(nullptr, program);
    ASSERT_TRUE(program->IsSupported());

    // The hlslcc_mtx4x4_ prefix is dropped from the name and supplies the rows and columns.
    const ValueParameter* single = FindValue("_Single");
    ASSERT_NE(nullptr, single);
    EXPECT_EQ(4, single->rowCount);
    EXPECT_EQ(4, single->columnCount);
    // Four vectors make exactly one 4x4 matrix, and a single matrix is given as size 0, not 1.
    EXPECT_EQ(0, single->arraySize);
    EXPECT_EQ(kValueParamMatrix | kValueParamVectorized, single->flags);
    const ValueParameter* pair = FindValue("_Pair");
    ASSERT_NE(nullptr, pair);
    EXPECT_EQ(3, pair->rowCount);
    EXPECT_EQ(4, pair->columnCount);
    // Each matrix takes four vectors even with three rows, so the 8 declared vectors make 8 / 4 =
    // 2 matrices.
    EXPECT_EQ(2, pair->arraySize);
    const ValueParameter* values = FindValue("_Values");
    ASSERT_NE(nullptr, values);
    // Without a matrix prefix the array stays what it was declared as, three vectors of four
    // components.
    EXPECT_EQ(3, values->arraySize);
    EXPECT_EQ(4, values->columnCount);

    const dynamic_array<TextureParameter>& textures = m_Parameters->GetTextures();
    ASSERT_EQ(2u, textures.size());
    // Collects the units as bits, because the order of the list is not fixed. Units 0 and 1 give 1
    // | 2 = 0b11; two samplers sharing a unit would leave a bit unset.
    int32_t units = 0;
    for (const TextureParameter& t : textures)
    {
        // The hlslcc_zcmp_ prefix of the comparison sampler is dropped as well, and a shadow
        // sampler still counts as a plain 2D texture.
        EXPECT_TRUE(t.name == GetPropertyID("_ShadowMap") || t.name == GetPropertyID("_MainTex"));
        EXPECT_EQ(kTexDim2D, t.dimension);
        units |= 1 << t.index;
    }
    EXPECT_EQ(0b11, units);
    // The view-projection sits in its built-in slot and among the matrices; its id is not the variant's.
    EXPECT_NE(-1, m_Parameters->GetBuiltinMatrix(kBuiltinMatrixVP).index);
    EXPECT_NE(nullptr, FindValue("zorva_MatrixVP"));
    bool sawBuiltin = false;
    for (int32_t id : m_Info.propertyNames)
        sawBuiltin = sawBuiltin || id == GetPropertyID("zorva_MatrixVP");
    EXPECT_FALSE(sawBuiltin);
}

TEST_F(GlslProgramTest, StructArraysAndBlockBindings)
{
    const std::string missingElement =
        "#version 310 es\nprecision highp float;\n"
        "#ifdef VERTEX\n"
        "struct Props { vec4 color; };\n"
        "layout(std140, binding = 0) uniform ZorvaInstancing_Props { Props props[1]; };\n"
        "void main() { gl_Position = props[0].color; }\n"
        "#endif\n"
        "#ifdef FRAGMENT\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n#endif\n";
    {
        LogCapture log;
        GlslGpuProgramGLES* program = Create(missingElement);
        ASSERT_NE(nullptr, program);
        // An array of one element offers no second element whose offset could give the distance
        // between structs, so the size stays unknown and is reported once.
        EXPECT_EQ(1, log.Count("GLSL: Cannot determine the struct size for 'props[0].color'."));
        ASSERT_EQ(1u, m_Parameters->GetConstantBuffers().size());
        EXPECT_EQ(kConstantBufferInstancing, m_Parameters->GetConstantBuffers()[0].kind);
        // Only the struct is left out; its buffer stays in the layout and keeps the instancing
        // kind.
        EXPECT_TRUE(m_Parameters->GetConstantBuffers()[0].structs.empty());
    }

    const std::string structs = "#version 310 es\nprecision highp float;\n"
                                "#ifdef VERTEX\n"
                                "struct Props { vec4 color; vec4 scale; };\n"
                                "layout(std140, binding = 0) uniform ZorvaInstancing_Props { vec4 _Head; Props "
                                "props[3]; };\n"
                                "void main() { gl_Position = _Head + props[gl_InstanceID].color * "
                                "props[gl_InstanceID].scale; }\n"
                                "#endif\n"
                                "#ifdef FRAGMENT\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n#endif\n";
    GlslGpuProgramGLES* program = Create(structs);
    ASSERT_NE(nullptr, program);
    // cb and s refer into m_Parameters and must not be used after the next Create, which replaces
    // it.
    const ConstantBuffer& cb = m_Parameters->GetConstantBuffers()[0];
    ASSERT_EQ(1u, cb.structs.size());
    const StructParameter& s = cb.structs[0];
    EXPECT_EQ(GetPropertyID("props"), s.name);
    // _Head fills bytes 0 to 15, so the array begins at 16. A Props of two vec4 takes 2 * 16 = 32
    // bytes in std140, which is the stride.
    EXPECT_EQ(16, s.offset);
    EXPECT_EQ(32, s.stride);
    EXPECT_EQ(3, s.elementCount);
    ASSERT_EQ(2u, s.members.size());
    // Member positions count from the start of one element, not of the block: color at 0 and scale
    // at 16. Their order in the list is left open.
    for (const StructMember& m : s.members)
        EXPECT_EQ(m.name == GetPropertyID("color") ? 0 : 16, m.index);
    ASSERT_EQ(1u, cb.values.size());
    EXPECT_EQ(GetPropertyID("_Head"), cb.values[0].name);

    // A block bound beyond the program's block count has no entry: reported and skipped.
    const std::string far =
        ColorProgram("#version 310 es", "layout(std140, binding = 3) uniform Far { vec4 _Far; };", "_Far");
    LogCapture log;
    program = Create(far);
    ASSERT_NE(nullptr, program);
    EXPECT_EQ(1, log.Count("GLSL: uniform block 'Far' has binding 3 beyond the 1 blocks of the program. Ignoring."));
    // The program has one block, hence one slot, and binding 3 lies outside it. The slot stays in
    // the list unfilled, with the name -1, and _Far does not turn up among the loose values
    // either.
    ASSERT_EQ(1u, m_Parameters->GetConstantBuffers().size());
    EXPECT_EQ(-1, m_Parameters->GetConstantBuffers()[0].name);
    EXPECT_EQ(nullptr, FindValue("_Far"));
}

TEST_F(GlslProgramTest, InstancingVariantsAreBuiltOncePerArraySize)
{
    const std::string source = "#version 300 es\nprecision highp float;\n"
                               "#ifdef VERTEX\n"
                               "#ifndef ZORVA_RUNTIME_INSTANCING_ARRAY_SIZE\n"
                               "#define ZORVA_RUNTIME_INSTANCING_ARRAY_SIZE 1\n"
                               "#endif\n"
                               "uniform vec4 _Arr[ZORVA_RUNTIME_INSTANCING_ARRAY_SIZE];\n"
                               "uniform vec4 _Offset;\n"
                               "void main() { gl_Position = _Arr[gl_InstanceID] + _Offset; }\n"
                               "#endif\n"
                               "#ifdef FRAGMENT\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n#endif\n";
    GlslGpuProgramGLES* program = Create(source);
    ASSERT_NE(nullptr, program);
    ASSERT_TRUE(program->IsSupported());
    // The macro's own two lines keep its name; the third use was written with the device's size.
    const std::string kept = program->GetKeptStageSource(kGlslStageVertex).c_str();
    // The kept source still has the macro name, since later variants need it to write in their own
    // array size.
    EXPECT_NE(std::string::npos, kept.find("uniform vec4 _Arr[ZORVA_RUNTIME_INSTANCING_ARRAY_SIZE];"));
    core::string written(kept.c_str());
    // Steps over the five characters of "_Arr[" to the start of the macro name.
    const size_t third = kept.find("_Arr[") + 5;
    WriteInstancingArraySize(written, {uint32_t(third)}, GetGraphicsCaps().gles.instancingArraySize);
    // The device's size is 2 here, so one digit and 34 spaces fill the 35 characters of the name.
    // The 42 characters compared are 5 for "_Arr[", 35 for the number and padding, and 2 for "];".
    EXPECT_EQ(std::string("_Arr[2") + std::string(34, ' ') + "];", std::string(written.c_str() + third - 5, 42));
    ASSERT_NE(nullptr, FindValue("_Arr"));
    EXPECT_EQ(2, FindValue("_Arr")->arraySize);

    GLCallCounter counter(m_Gl.Api());
    // An array size of 0 asks for the variant built at creation, so nothing is compiled.
    program->PrepareDraw(1, *m_Parameters, 0);
    EXPECT_EQ(0, counter.Count("glCompileShader"));
    // Size 5 is new and costs two compiles, one for each stage.
    program->PrepareDraw(2, *m_Parameters, 5);
    EXPECT_EQ(2, counter.Count("glCompileShader"));
    EXPECT_EQ(2u, program->GetVariantCount());
    GLint size = 0;
    GLenum type = 0;
    char name[64] = {};
    const uint32_t five = program->GetCurrentProgram();
    // The program has two active uniforms, _Arr and _Offset, in no fixed order, so the array is
    // found by name. GL reports an array under its first element, hence "_Arr[0]".
    for (GLuint i = 0; i < 2; ++i)
    {
        m_Gl.Api().gl.glGetActiveUniform(five, i, sizeof(name), nullptr, &size, &type, name);
        if (std::string(name) == "_Arr[0]")
        {
            EXPECT_EQ(5, size);
        }
    }
    // Starts again from zero, so the check below covers only the switches between variants that
    // already exist.
    counter.Reset();
    program->PrepareDraw(3, *m_Parameters, 0);
    program->PrepareDraw(4, *m_Parameters, 5);
    // The sequence goes back to the first variant, returns to size 5 and repeats it; each time the
    // existing program is found again.
    program->PrepareDraw(5, *m_Parameters, 5);
    EXPECT_EQ(0, counter.Count("glCompileShader"));
    EXPECT_EQ(five, program->GetCurrentProgram());

    // Values applied once reach every variant at its own locations.
    ShaderPropertySheet* sheet = ShaderPropertySheet::Create(kMemTempAlloc);
    const float offset[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    sheet->SetVector(GetPropertyID("_Offset"), offset);
    dynamic_array<uint8_t> stream;
    m_Parameters->PrepareValuesFromSheet(*sheet, stream);
    // The values are applied once, while the variant of size 5 is current. The later PrepareDraw
    // with size 0 has no ApplyParameters of its own, so the first variant must get the values from
    // what was kept here.
    program->ApplyParameters(6, *m_Parameters, stream.data(), true);
    program->PrepareDraw(6, *m_Parameters, 5);
    // Asks GL for the value held by the program object, so the check does not depend on the
    // program's own cached copy.
    auto getUniform = reinterpret_cast<PFNGLGETUNIFORMFVPROC>(GetGLProcAddress("glGetUniformfv"));
    float read[4] = {};
    getUniform(five, m_Gl.Api().gl.glGetUniformLocation(five, "_Offset"), read);
    EXPECT_EQ(0, std::memcmp(offset, read, 16));
    program->PrepareDraw(7, *m_Parameters, 0);
    const uint32_t first = program->GetCurrentProgram();
    // The location is looked up again for this program, since two separately linked programs may
    // place the same uniform differently.
    getUniform(first, m_Gl.Api().gl.glGetUniformLocation(first, "_Offset"), read);
    EXPECT_EQ(0, std::memcmp(offset, read, 16));
    sheet->Release();
}

namespace
{
// One run of the pixel test: the context level, the directive that fits it, and the way _Tint is
// declared.
struct PixelCase
{
    int32_t level;
    const char* version;
    const char* declaration;
};
} // namespace

// A colour set in a property sheet reaches the quad through the value stream, as a plain uniform at ES 3.0 and
// as a uniform-block member at ES 3.2.
TEST(GlslProgramPixels, ColorFromPropertiesReadsBackExactly)
{
    // In the second case _Pad takes bytes 0 to 15 and pushes _Tint to offset 16, so a colour
    // written at the start of the block would not reach the quad.
    const PixelCase cases[] = {
        {kContextLevelES30, "#version 300 es", "uniform vec4 _Tint;"},
        {kContextLevelES32, "#version 310 es",
         "layout(std140, binding = 0) uniform PerDraw { vec4 _Pad; vec4 _Tint; };"},
    };
    for (const PixelCase& c : cases)
    {
        SCOPED_TRACE(c.level);
        // Each case gets its own context and device, declared in this order so that the device is
        // destroyed before the context.
        GLDeviceTestContext gl(c.level);
        ASSERT_TRUE(gl.IsValid());
        RecordingGfxDevice device(kGfxRendererOpenGLES3x);
        GfxDevice* previous = GetUncheckedRealGfxDevice();
        SetRealGfxDevice(&device);
        gl.MakeColorTarget(4, 4);

        const std::string source = ColorProgram(c.version, c.declaration, "_Tint");
        GpuProgramCreationParameters info;
        std::unique_ptr<GpuProgram> program(device.CreateGpuProgram(
            kGpuProgramGLES3, reinterpret_cast<const uint8_t*>(source.data()), source.size(), info));
        ASSERT_NE(nullptr, program);
        ASSERT_TRUE(program->IsSupported());
        GlslGpuProgramGLES& glsl = static_cast<GlslGpuProgramGLES&>(*program);
        std::unique_ptr<GpuProgramParameters> parameters(info.TakeParameters());
        // The block of the second case gives one constant buffer; a plain uniform gives none.
        EXPECT_EQ(c.level == kContextLevelES32 ? 1u : 0u, parameters->GetConstantBuffers().size());

        ShaderPropertySheet* sheet = ShaderPropertySheet::Create(kMemTempAlloc);
        // The components fall on whole bytes: 0.2 * 255 = 51, 0.4 * 255 = 102, 0.6 * 255 = 153 and
        // 1.0 * 255 = 255. That is why the readback can be compared exactly.
        const float tint[4] = {0.2f, 0.4f, 0.6f, 1.0f};
        sheet->SetVector(GetPropertyID("_Tint"), tint);
        dynamic_array<uint8_t> stream;
        parameters->PrepareValuesFromSheet(*sheet, stream);
        glsl.ApplyParameters(1, *parameters, stream.data(), true);
        glsl.PrepareDraw(1, *parameters, 0);
        // Comes after the parameters are written and before the draw, because in the second case
        // the shader reads the colour from the buffer.
        gl.ConstantBuffers().Apply(2, false);
        // The four vertex indices 0 to 3 become the corners (-1,-1), (-1,1), (1,-1) and (1,1), so
        // no vertex buffer is bound and every pixel of the target is covered.
        gl.Api().DrawArrays(1, 0, 4, 1);
        EXPECT_EQ((std::array<uint8_t, 4>{51, 102, 153, 255}), gl.ReadPixel(1, 2));
        EXPECT_TRUE(gl.Api().CheckError(nullptr, __FILE__, __LINE__));

        sheet->Release();
        // The program is released while its device is still the global one and its context still
        // exists.
        program.reset();
        SetRealGfxDevice(previous);
    }
}

// Unchanged values neither restamp the uniform cache nor upload again.
TEST_F(GlslProgramES30Test, UnchangedValuesAreNotUploadedAgain)
{
    GlslGpuProgramGLES* program = Create(ColorProgram("#version 300 es", "uniform vec4 _Tint;", "_Tint"));
    ASSERT_NE(nullptr, program);
    ShaderPropertySheet* sheet = ShaderPropertySheet::Create(kMemTempAlloc);
    const float tint[4] = {0.2f, 0.4f, 0.6f, 1.0f};
    sheet->SetVector(GetPropertyID("_Tint"), tint);
    dynamic_array<uint8_t> stream;
    m_Parameters->PrepareValuesFromSheet(*sheet, stream);
    GLCallCounter counter(m_Gl.Api());
    // Each round has a new stamp but the same stream, so only a comparison of the values can
    // prevent the second and third upload.
    for (uint32_t stamp = 1; stamp <= 3; ++stamp)
    {
        program->ApplyParameters(stamp, *m_Parameters, stream.data(), true);
        program->PrepareDraw(stamp, *m_Parameters, 0);
    }
    // The single upload is that of the first round.
    EXPECT_EQ(1, counter.Count("glUniform4fv"));
    sheet->Release();
}

// Storage buffers by binding with the counters named after them, leftover counters, and images.
TEST_F(GlslProgramTest, ComputeResourcesPairCountersWithTheirBuffers)
{
    // Without compute support the source below could not be built, so the test stops here.
    ASSERT_NE(0u, GetGraphicsCaps().shaderCaps & kShaderRequireCompute);
    // The two counters cover both cases: Data_counter has a buffer called Data, and Lonely_counter
    // has none to match.
    const char* source = "#version 310 es\n"
                         "layout(local_size_x = 1) in;\n"
                         "layout(std430, binding = 1) buffer Data { uint values[]; };\n"
                         "layout(std430, binding = 3) buffer Other { uint other[]; };\n"
                         "layout(binding = 2, offset = 4) uniform atomic_uint Data_counter;\n"
                         "layout(binding = 0, offset = 0) uniform atomic_uint Lonely_counter;\n"
                         "layout(rgba8, binding = 2) uniform highp writeonly image2D _Output;\n"
                         "void main()\n{\n"
                         "    uint i = atomicCounterIncrement(Data_counter) + atomicCounterIncrement(Lonely_counter);\n"
                         "    values[i] = other[i];\n"
                         "    imageStore(_Output, ivec2(0), vec4(1.0));\n}\n";
    ApiGLES& api = m_Gl.Api();
    uint32_t shader = api.CreateShader(kShaderStageCompute, source);
    ASSERT_TRUE(api.CheckShader(shader));
    uint32_t program = api.CreateComputeProgram(shader);
    // Once the program is linked it no longer needs the shader object, so this can go before the
    // link result is checked.
    api.DeleteShader(shader);
    ASSERT_TRUE(api.CheckProgram(program));
    api.UseProgram(program);

    GpuProgramParameters parameters;
    BuildProgramParameters(api, program, parameters, nullptr, nullptr);
    const dynamic_array<BufferParameter>& buffers = parameters.GetBuffers();
    // The highest buffer binding is 3, which makes four slots, 0 to 3, and the counter without a
    // buffer adds a fifth.
    ASSERT_EQ(5u, buffers.size());
    // The first four entries are in binding order; 0 and 2 are unused and keep the name -1.
    // Data_counter joins Data through the name before "_counter" and brings its binding 2 and
    // offset 4. Other has no counter, so its counterIndex is -1. Lonely comes last with index -1,
    // because there is no buffer behind it.
    const struct
    {
        int32_t name, index, counterIndex, counterOffset;
    } expected[] = {
        {-1, 0, -1, -1},
        {GetPropertyID("Data"), 1, 2, 4},
        {-1, 0, -1, -1},
        {GetPropertyID("Other"), 3, -1, 0},
        {GetPropertyID("Lonely"), -1, 0, 0},
    };
    for (size_t i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(expected[i].name, buffers[i].name);
        EXPECT_EQ(expected[i].index, buffers[i].index);
        EXPECT_EQ(expected[i].counterIndex, buffers[i].counterIndex);
        EXPECT_EQ(expected[i].counterOffset, buffers[i].counterOffset);
    }
    // One entry each for the counter bindings 0 and 2.
    ASSERT_EQ(2u, parameters.GetAtomicCounterBindings().size());
    ASSERT_EQ(1u, parameters.GetUAVs().size());
    EXPECT_EQ(GetPropertyID("_Output"), parameters.GetUAVs()[0].name);
    // This is the image's own binding. Images and atomic counters are numbered separately in GLSL
    // ES, so it does not clash with the counter at binding 2.
    EXPECT_EQ(2, parameters.GetUAVs()[0].index);
    api.DeleteProgram(program);
}

// The texture section of a value stream reaches the device's SetTextures; program names label every variant.
TEST_F(GlslProgramES30Test, TexturesGoToTheDeviceAndNamesLabelThePrograms)
{
    GlslGpuProgramGLES* program =
        Create(ColorProgram("#version 300 es", "uniform sampler2D _MainTex;", "texture(_MainTex, vec2(0.5))"));
    ASSERT_NE(nullptr, program);
    ShaderPropertySheet* sheet = ShaderPropertySheet::Create(kMemTempAlloc);
    // 77 is just an id: nothing is drawn or sampled, so no texture has to exist behind it.
    sheet->SetTextureWithID(GetPropertyID("_MainTex"), 77, kTexDim2D, 0);
    dynamic_array<uint8_t> stream;
    m_Parameters->PrepareValuesFromSheet(*sheet, stream);
    // Drops the calls recorded so far, so the count below belongs to ApplyParameters alone.
    m_Device.ClearCalls();
    program->ApplyParameters(1, *m_Parameters, stream.data(), true);
    EXPECT_EQ(1u, m_Device.CountCalls(kGfxOpSetTextures));
    sheet->Release();

    // The name is given after creation, so it has to reach a GL program that already exists.
    program->SetName("Hidden/Tinted");
    char label[32] = {};
    GLsizei length = 0;
    m_Gl.Api().GetObjectLabel(kLabelProgram, program->GetCurrentProgram(), sizeof(label), &length, label);
    EXPECT_STREQ("Hidden/Tinted", label);
}
