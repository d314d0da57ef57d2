// The draw utilities on Mesa: procedural draws place their vertices by vertex number (quad q in column q of
// four), so the pixels show how many quads or triangles reached the device; quads are emulated with the
// device's quad index buffer; refusals log and draw nothing. Mesh draws of one or every sub-mesh with a
// temporary world matrix.

#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Tests/MaterialTestSupport.h"
#include "Tests/Support/GLESTestDevice.h"
#include "Tests/Support/LogCapture.h"

#include <array>
#include <map>
#include <memory>
#include <string>

namespace
{
using namespace materialtest;
typedef std::array<uint8_t, 4> Pixel;

// Corner c of quad q (vertices 4q to 4q + 3, drawn v, v+1, v+2, v, v+2, v+3) over x in -1 + q/2 .. -0.5 + q/2.
const char* kByVertexGlsl = "#ifdef VERTEX\n"
                            "void main() {\n"
                            "  int q = gl_VertexID / 4; int c = gl_VertexID - 4 * q;\n"
                            "  float x = (c == 1 || c == 2) ? 0.5 : 0.0; float y = c >= 2 ? 2.0 : 0.0;\n"
                            "  gl_Position = vec4(-1.0 + 0.5 * float(q) + x, -1.0 + y, 0.0, 1.0); }\n"
                            "#endif\n"
                            "#ifdef FRAGMENT\n"
                            "ZORVA_FRAGMENT_OUTPUT\n"
                            "void main() { ZORVA_FRAG_COLOR = vec4(1.0); }\n"
                            "#endif\n";

// The mesh's positions through the world matrix, white.
const char* kWhiteGlsl = "#ifdef VERTEX\n"
                         "ZORVA_VERTEX_INPUT highp vec4 in_POSITION0;\n"
                         "void main() { gl_Position = zorva_MatrixVP * (zorva_ObjectToWorld * in_POSITION0); }\n"
                         "#endif\n"
                         "#ifdef FRAGMENT\n"
                         "ZORVA_FRAGMENT_OUTPUT\n"
                         "void main() { ZORVA_FRAG_COLOR = vec4(1.0); }\n"
                         "#endif\n";

const Pixel kWhite = {255, 255, 255, 255};

class DrawUtilGLESTest : public MaterialTest
{
protected:
    void SetUp() override
    {
        MaterialTest::SetUp();
        m_Gles = std::make_unique<GLESTestDevice>(64, 64);
        ASSERT_TRUE(m_Gles->IsValid());
        m_Device = &m_Gles->Device();
        m_Caps = GetGraphicsCaps();
    }
    void TearDown() override
    {
        GetGraphicsCaps() = m_Caps;
        if (m_Mesh != nullptr)
            DestroyObjectHighLevel(m_Mesh);
        DestroyMaterialsAndShaders();
        if (m_Device != nullptr)
            ForgetMeshVertexFormatDeclarations(*m_Device);
        m_Gles.reset();
        MaterialTest::TearDown();
    }
    // Clears to black and applies a pass that draws white (the shader made once per name).
    void Prepare(const char* glsl, const std::string& name)
    {
        Material*& material = m_Materials[name];
        if (material == nullptr)
        {
            m_Sources.Glsl(name + ".glsl", glsl);
            material = New(Load("shader Test/" + name + "\nsubshader\npass\ncull 0\nztest 8\nzwrite 0\nvariant " +
                                name + ".glsl\n"));
        }
        m_Gles->ClearBackBuffer(ColorRGBAf(0, 0, 0, 1));
        m_Device->SetProjectionMatrix(Matrix4x4f::identity);
        m_Device->SetViewMatrix(Matrix4x4f::identity);
        m_Channels = material->SetPass(0);
        ASSERT_GE(m_Channels, 0);
    }
    // Which of the four columns are white at their lower and upper middle.
    std::string Columns()
    {
        std::string lit;
        for (int32_t column = 0; column < 4; ++column)
        {
            const bool lower = Read(column * 16 + 8, 4) == kWhite, upper = Read(column * 16 + 8, 60) == kWhite;
            lit += lower && upper ? 'Q' : lower ? 'T' : upper ? '?' : '.';
        }
        return lit;
    }
    Pixel Read(int32_t x, int32_t y)
    {
        return ReadTargetPixel(*m_Device, x, y);
    }

    std::unique_ptr<GLESTestDevice> m_Gles;
    GfxDeviceGLES* m_Device = nullptr;
    GraphicsCaps m_Caps;
    int32_t m_Channels = -1;
    Mesh* m_Mesh = nullptr;
    std::map<std::string, Material*> m_Materials;
};

TEST_F(DrawUtilGLESTest, ProceduralDrawsEmulateQuadsAndRefuseWhatTheDeviceCannotDo)
{
    struct Case
    {
        int32_t topology, vertices, instances;
        bool instancing, indices32;
        const char* columns;
        const char* error;
    };
    const char* tooMany = "Too much quads for DrawProcedural (platform does not support 32bits index buffer)";
    const char* instanced = "Can't do instanced Graphics.DrawProcedural";
    const Case cases[] = {
        {kDrawTopologyQuads, 6, 1, true, true, "Q...", nullptr},
        {kDrawTopologyQuads, 8, 1, true, true, "QQ..", nullptr},
        {kDrawTopologyQuads, 3, 1, true, true, "....", nullptr},
        {kDrawTopologyQuads, 65539, 1, true, false, "QQQQ", nullptr},
        {kDrawTopologyQuads, 65540, 1, true, false, "....", tooMany},
        {kDrawTopologyQuads, 65540, 1, true, true, "QQQQ", nullptr},
        {kDrawTopologyTriangles, 3, 1, false, true, "T...", nullptr},
        {kDrawTopologyTriangles, 3, 2, false, true, "....", instanced},
        {kDrawTopologyTriangles, 3, 2, true, true, "T...", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.topology) + " x " + std::to_string(c.vertices) + " x " +
                     std::to_string(c.instances));
        Prepare(kByVertexGlsl, "ByVertex");
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.has32BitIndexBuffer = c.indices32;
        caps.shaderCaps = c.instancing ? (m_Caps.shaderCaps | kShaderRequireInstancing)
                                       : (m_Caps.shaderCaps & ~uint32_t(kShaderRequireInstancing));
        const GfxDrawStats before = m_Device->GetFrameStats().GetDrawStats();
        LogCapture log;
        DrawUtil::DrawProcedural(c.topology, c.vertices, c.instances);
        EXPECT_EQ(c.columns, Columns());
        EXPECT_EQ(c.error != nullptr ? 1 : 0, log.Count(c.error != nullptr ? c.error : "DrawProcedural"));
        // Only a draw that reached the device counts, with every vertex of every instance.
        const bool drew = std::string(c.columns) != "....";
        const GfxDrawStats& after = m_Device->GetFrameStats().GetDrawStats();
        EXPECT_EQ(drew ? c.vertices * c.instances : 0, after.vertices - before.vertices);
        EXPECT_EQ(drew ? 1 : 0, after.drawCalls - before.drawCalls);
        GetGraphicsCaps() = m_Caps;
    }
}

TEST_F(DrawUtilGLESTest, IndirectDrawsNeedTheDeviceABufferAndNoEmulatedQuads)
{
    struct Case
    {
        bool supported;
        int32_t topology;
        const char* error;
    };
    const Case cases[] = {
        {false, kDrawTopologyTriangles, "Can't do indirect Graphics.DrawProcedural"},
        {true, kDrawTopologyTriangles, "Graphics.DrawProceduralIndirect with invalid buffer"},
    };
    for (const Case& c : cases)
    {
        const uint32_t indirect = kShaderRequireCompute | kShaderRequireRandomWrite;
        GetGraphicsCaps().shaderCaps = c.supported ? (m_Caps.shaderCaps | indirect) : (m_Caps.shaderCaps & ~indirect);
        LogCapture log;
        DrawUtil::DrawProceduralIndirect(c.topology, nullptr, 0);
        DrawUtil::DrawProceduralIndexedIndirect(c.topology, nullptr, nullptr, 0);
        EXPECT_EQ(2, log.Count(c.error));
    }
    // Quads: the vertex count is on the device, so there is nothing to emulate with.
    Prepare(kByVertexGlsl, "ByVertex");
    GetGraphicsCaps().shaderCaps = m_Caps.shaderCaps | kShaderRequireCompute | kShaderRequireRandomWrite;
    GetGraphicsCaps().hasNativeQuad = false;
    GfxBufferDesc desc;
    desc.size = 16;
    desc.target = kGfxBufferTargetVertex;
    desc.stride = 4;
    GfxBuffer* arguments = m_Device->CreateBuffer(desc);
    ASSERT_NE(nullptr, arguments);
    LogCapture log;
    DrawUtil::DrawProceduralIndirect(kDrawTopologyQuads, arguments, 0);
    EXPECT_EQ(1, log.Count("DrawProceduralIndirect can't draw quads if platform does not support quad topology"));
    EXPECT_EQ("....", Columns());
    m_Device->DeleteBuffer(arguments);
}

TEST_F(DrawUtilGLESTest, MeshDrawsOneOrEverySubMeshAndRestoreTheWorldMatrix)
{
    // Three sub-meshes, one quad column each, in columns 0 to 2 of a mesh spanning x 0..1.5, y 0..2.
    m_Mesh = CreateObjectFromCode<Mesh>();
    Vector3f positions[12];
    for (int q = 0; q < 3; ++q)
    {
        const float x = 0.5f * float(q);
        positions[4 * q] = Vector3f(x, 0, 0);
        positions[4 * q + 1] = Vector3f(x + 0.5f, 0, 0);
        positions[4 * q + 2] = Vector3f(x, 2, 0);
        positions[4 * q + 3] = Vector3f(x + 0.5f, 2, 0);
    }
    m_Mesh->SetVertices(positions, 12);
    m_Mesh->SetSubMeshCount(3, false);
    for (int q = 0; q < 3; ++q)
    {
        const uint32_t v = uint32_t(4 * q);
        const uint32_t indices[6] = {v, v + 1, v + 2, v + 2, v + 1, v + 3};
        ASSERT_TRUE(m_Mesh->SetIndices(indices, 6, q, kPrimitiveTriangles));
    }
    struct Case
    {
        int32_t subMesh;
        const char* columns;
    };
    // -1 draws all; an index past the last draws the last.
    const Case cases[] = {{-1, "QQQ."}, {0, "Q..."}, {1, ".Q.."}, {7, "..Q."}};
    Matrix4x4f world;
    world.SetTranslate(Vector3f(-1, -1, 0));
    Matrix4x4f saved;
    saved.SetScale(Vector3f(3, 3, 3));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.subMesh);
        Prepare(kWhiteGlsl, "White");
        m_Device->SetWorldMatrix(saved);
        DrawUtil::DrawMesh(uint32_t(m_Channels), *m_Mesh, world, c.subMesh, 0);
        EXPECT_EQ(c.columns, Columns());
        EXPECT_TRUE(CompareApproximately(saved, m_Device->GetWorldMatrix(), 0.0f));
    }
    // The raw draw takes the world matrix as it is; a negative index read as unsigned is the last.
    Prepare(kWhiteGlsl, "White");
    m_Device->SetWorldMatrix(world);
    DrawUtil::DrawMeshRaw(uint32_t(m_Channels), *m_Mesh, -1);
    EXPECT_EQ("..Q.", Columns());
    // With a position and rotation: half a turn about y mirrors x, so column 0 moves to x 0..-0.5.
    Prepare(kWhiteGlsl, "White");
    DrawUtil::DrawMeshTRS(uint32_t(m_Channels), *m_Mesh, Vector3f(0, -1, 0),
                          EulerToQuaternion(Vector3f(0, 3.14159265f, 0)), 0);
    EXPECT_EQ(".Q..", Columns());
}
} // namespace
