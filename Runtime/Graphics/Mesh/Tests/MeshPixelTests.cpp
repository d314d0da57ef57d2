// Meshes drawn through materials on Mesa, read back exactly: a mesh built through the script calls, a quads
// sub-mesh drawn from its triangle list, a mesh without colours reading white from the default stream, and a
// compressed copy covering the pixels of its original.

#include "Runtime/Export/Graphics/MeshBindings.h"
#include "Runtime/Graphics/Mesh/Tests/MeshDrawGLES.h"
#include "Runtime/Graphics/Mesh/Tests/MeshTestSupport.h"
#include "Runtime/Serialize/CopySerialized.h"

#include <cmath>

namespace
{
using meshtest::MeshScriptScope;

const shaderdraw::Pixel kBlue = {0, 0, 255, 255};

class MeshPixelTest : public MeshDrawGLESTest
{
};
} // namespace

TEST_F(MeshPixelTest, AMeshBuiltByScriptsDrawsItsVertexColourExactly)
{
    MeshScriptScope scripts;
    ScriptingObjectPtr script = MeshScriptScope::NewScriptMesh();
    Mesh* mesh = Track(MeshScriptScope::NativeOf(script));
    const Vector3f positions[4] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}};
    Mesh_CUSTOM_SetArrayForChannelImpl(script, kVertexChannelPosition, 0, 3,
                                       MeshScriptScope::ValueArray("Vector3", positions, 12, 4), 4);
    const ColorRGBA32 colors[4] = {{255, 128, 64, 255}, {255, 128, 64, 255}, {255, 128, 64, 255}, {255, 128, 64, 255}};
    Mesh_CUSTOM_SetArrayForChannelImpl(script, kVertexChannelColor, 2, 4,
                                       MeshScriptScope::ValueArray("Color32", colors, 4, 4), 4);
    const int32_t indices[6] = {0, 3, 1, 3, 0, 2};
    ASSERT_TRUE(Mesh_CUSTOM_SetIndicesImpl(script, -1, kPrimitiveTriangles, MeshScriptScope::Int32Array(indices, 6), 6,
                                           true, 0));
    Material* material = ColoredMaterial(ColorRGBAf(1, 1, 1, 1));
    ClearTarget(ColorRGBAf(0, 0, 1, 1));
    ASSERT_TRUE(DrawMesh(*mesh, *material));
    const std::vector<Pixel> frame = CaptureAll();
    const Pixel orange = {255, 128, 64, 255};
    EXPECT_EQ(32 * 32, CountPixels(frame, orange));
    EXPECT_EQ(orange, frame[16 * 64 + 16]);
    EXPECT_EQ(orange, frame[47 * 64 + 47]);
    EXPECT_EQ(kBlue, frame[15 * 64 + 16]);
    EXPECT_EQ(kBlue, frame[16 * 64 + 48]);

    // A second frame after new colours: one upload of the change, the new colour everywhere.
    const ColorRGBA32 green[4] = {{0, 255, 0, 255}, {0, 255, 0, 255}, {0, 255, 0, 255}, {0, 255, 0, 255}};
    Mesh_CUSTOM_SetArrayForChannelImpl(script, kVertexChannelColor, 2, 4,
                                       MeshScriptScope::ValueArray("Color32", green, 4, 4), 4);
    ClearTarget(ColorRGBAf(0, 0, 1, 1));
    ASSERT_TRUE(DrawMesh(*mesh, *material));
    EXPECT_EQ(32 * 32, CountPixels(CaptureAll(), Pixel{0, 255, 0, 255}));
    // The mesh goes while its script object's runtime is up.
    Untrack(mesh);
    DeleteObjectAndUnregister(mesh);
}

TEST_F(MeshPixelTest, AQuadsSubMeshDrawsFromItsTriangleList)
{
    Mesh* mesh = Track(CreateObjectFromCode<Mesh>());
    // Two quads over the right half of the target, and a triangle on the left in the other sub-mesh.
    const Vector3f positions[7] = {{0, -1, 0}, {1, -1, 0}, {1, 0, 0}, {0, 0, 0}, {1, 1, 0}, {0, 1, 0}, {-1, -1, 0}};
    mesh->SetVertices(positions, 7);
    mesh->SetSubMeshCount(2, false);
    const uint32_t triangle[3] = {6, 5, 0};
    ASSERT_TRUE(mesh->SetIndices(triangle, 3, 0, kPrimitiveTriangles));
    const uint32_t quads[8] = {0, 1, 2, 3, 3, 2, 4, 5};
    ASSERT_TRUE(mesh->SetIndices(quads, 8, 1, kPrimitiveQuads));
    Material* material = ColoredMaterial(ColorRGBAf(1, 0, 0, 1));
    ClearTarget(ColorRGBAf(0, 0, 1, 1));
    ASSERT_TRUE(DrawMesh(*mesh, *material, 1));
    const std::vector<Pixel> frame = CaptureAll();
    // Without colours the default stream's white times _Color.
    const Pixel red = {255, 0, 0, 255};
    EXPECT_EQ(32 * 64, CountPixels(frame, red));
    EXPECT_EQ(red, frame[0 * 64 + 32]);
    EXPECT_EQ(red, frame[63 * 64 + 63]);
    EXPECT_EQ(kBlue, frame[32 * 64 + 31]);
    EXPECT_EQ(12u, mesh->GetSubMesh(1).triangleIndexCount);
}

TEST_F(MeshPixelTest, ACompressedCopyCoversThePixelsOfItsOriginal)
{
    // A disc of 40 segments with positions on the grid of 10-bit values over -1..1, so that the most lossy
    // level stores them exactly; alternate rim vertices are white and black.
    const auto grid = [](float value)
    { return float(-1.0 + std::round((value + 1.0) * 1023.0 / 2.0) * (2.0 / 1023.0)); };
    std::vector<Vector3f> positions(1, Vector3f(grid(0), grid(0), 0));
    std::vector<ColorRGBA32> colors(1, ColorRGBA32{255, 255, 255, 255});
    std::vector<uint32_t> indices;
    const int segments = 40;
    for (int i = 0; i < segments; ++i)
    {
        const double angle = 2.0 * 3.14159265358979 * i / segments;
        positions.push_back(Vector3f(grid(float(0.8 * std::cos(angle) - 0.1)), grid(float(0.7 * std::sin(angle))), 0));
        colors.push_back(i % 2 == 0 ? ColorRGBA32{255, 255, 255, 255} : ColorRGBA32{0, 0, 0, 255});
        indices.insert(indices.end(), {0u, uint32_t(1 + i), uint32_t(1 + (i + 1) % segments)});
    }
    // Unused corners make the stored range exactly -1..1.
    positions.push_back(Vector3f(-1, -1, 0));
    positions.push_back(Vector3f(1, 1, 0));
    colors.resize(positions.size(), ColorRGBA32{0, 0, 0, 255});
    Mesh* original = Track(CreateObjectFromCode<Mesh>());
    original->SetVertices(positions.data(), uint32_t(positions.size()));
    original->SetColors32(colors.data(), uint32_t(colors.size()));
    ASSERT_TRUE(original->SetIndices(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles));
    original->SetMeshCompression(3);
    dynamic_array<uint8_t> stored(kMemTempAlloc);
    WriteObjectToVector(*original, stored, kNoTransferInstructionFlags);
    Mesh* copy = Track(static_cast<Mesh*>(
        Object::Produce(TypeOf<Mesh>(), TypeOf<Mesh>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault)));
    ReadObjectFromVector(*copy, stored, kNoTransferInstructionFlags);
    ASSERT_EQ(43u, copy->GetVertexCount());

    Material* material = ColoredMaterial(ColorRGBAf(1, 1, 1, 1));
    ClearTarget(ColorRGBAf(0, 0, 1, 1));
    ASSERT_TRUE(DrawMesh(*original, *material));
    const std::vector<Pixel> expected = CaptureAll();
    ClearTarget(ColorRGBAf(0, 0, 1, 1));
    ASSERT_TRUE(DrawMesh(*copy, *material));
    const std::vector<Pixel> drawn = CaptureAll();
    const int covered = 64 * 64 - CountPixels(expected, kBlue);
    EXPECT_GT(covered, 1500);
    EXPECT_EQ(covered, 64 * 64 - CountPixels(drawn, kBlue));
    int different = 0;
    for (size_t i = 0; i < expected.size(); ++i)
        different += (expected[i] == kBlue) != (drawn[i] == kBlue) ? 1 : 0;
    EXPECT_EQ(0, different);
}
