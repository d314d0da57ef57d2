/*
 * Draws a set of quads twice, once per quad with plain uniforms and once through InstancingBatcher
 * with a uniform block, and requires the two pictures to match byte for byte. One shader body is
 * compiled into either variant by a define, and both variants go through the same Use and
 * DrawInstances helpers. In the instanced pass the batcher splits the instances by the block's
 * capacity and calls DrawBatch, which leads back into the fixture. Instancing support must be
 * updated before its flags are tested. A few fixed pixels are checked as well, so two equally
 * blank pictures cannot pass.
 */
#include "Runtime/GfxDevice/InstancingBatcher.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/opengles/Tests/GfxDevicePixelTestGLES.h"

#include <string>

namespace
{
// A quad placed by _Rect (offset xy, scale zw) in _Color; the instancing variant reads both from the
// "ZorvaInstancing" block at gl_InstanceID plus zorva_BaseInstanceID.
constexpr const char* kColoredQuadBody = "precision highp float;\n"
                                         "#ifdef VERTEX\n"
                                         "in vec4 in_POSITION0;\n"
                                         "flat out vec4 color;\n"
                                         "#ifdef INSTANCING_ON\n"
                                         "struct InstanceData { vec4 _Rect; vec4 _Color; };\n"
                                         "layout(std140) uniform ZorvaInstancing { InstanceData zorva_Instances[40]; };\n"
                                         "uniform float zorva_BaseInstanceID;\n"
                                         "void main() {\n"
                                         "  InstanceData d = zorva_Instances[gl_InstanceID + int(zorva_BaseInstanceID)];\n"
                                         "  color = d._Color;\n"
                                         "  gl_Position = vec4(in_POSITION0.xy * d._Rect.zw + d._Rect.xy, 0.0, 1.0);\n"
                                         "}\n"
                                         "#else\n"
                                         "uniform vec4 _Rect;\n"
                                         "uniform vec4 _Color;\n"
                                         "void main() {\n"
                                         "  color = _Color;\n"
                                         "  gl_Position = vec4(in_POSITION0.xy * _Rect.zw + _Rect.xy, 0.0, 1.0);\n"
                                         "}\n"
                                         "#endif\n"
                                         "#endif\n"
                                         "#ifdef FRAGMENT\n"
                                         "flat in vec4 color;\n"
                                         "out vec4 fragColor;\n"
                                         "void main() { fragColor = color; }\n"
                                         "#endif\n";

// The same quad placed by an object-to-world matrix: per instance from "zorva_ObjectToWorldArray".
constexpr const char* kMatrixQuadBody = "precision highp float;\n"
                                        "#ifdef VERTEX\n"
                                        "in vec4 in_POSITION0;\n"
                                        "flat out vec4 color;\n"
                                        "#ifdef INSTANCING_ON\n"
                                        "struct InstanceData { mat4 zorva_ObjectToWorldArray; vec4 _Color; };\n"
                                        "layout(std140) uniform ZorvaInstancing { InstanceData zorva_Instances[40]; };\n"
                                        "uniform float zorva_BaseInstanceID;\n"
                                        "void main() {\n"
                                        "  InstanceData d = zorva_Instances[gl_InstanceID + int(zorva_BaseInstanceID)];\n"
                                        "  color = d._Color;\n"
                                        "  gl_Position = d.zorva_ObjectToWorldArray * vec4(in_POSITION0.xyz, 1.0);\n"
                                        "}\n"
                                        "#else\n"
                                        "uniform mat4 _World;\n"
                                        "uniform vec4 _Color;\n"
                                        "void main() {\n"
                                        "  color = _Color;\n"
                                        "  gl_Position = _World * vec4(in_POSITION0.xyz, 1.0);\n"
                                        "}\n"
                                        "#endif\n"
                                        "#endif\n"
                                        "#ifdef FRAGMENT\n"
                                        "flat in vec4 color;\n"
                                        "out vec4 fragColor;\n"
                                        "void main() { fragColor = color; }\n"
                                        "#endif\n";

// More than the 40 instances the shader block holds, so the first test has to cross batch borders.
constexpr int kQuads = 100;
constexpr int kSize = 64;

// Adds program creation, value upload and quad draws to the pixel-test base, which supplies the
// device, the quad's buffers and declaration, and the value stream.
class InstancingPixelGLESTest : public GfxDeviceGLESPixelTest
{
protected:
    // Keeps a compiled program together with the parameter layout that came out of its creation.
    // Use needs both, while the batcher is set up from the raw layout pointer alone.
    struct Program
    {
        std::unique_ptr<GpuProgram> program;
        std::unique_ptr<GpuProgramParameters> parameters;
    };

    Program Create(bool instanced, const char* body = kColoredQuadBody)
    {
        // GLSL wants #version ahead of everything else, so the define goes between that line and
        // the body.
        const std::string source =
            std::string("#version 300 es\n") + (instanced ? "#define INSTANCING_ON\n" : "") + body;
        GpuProgramCreationParameters info;
        Program made;
        made.program.reset(m_Device->CreateGpuProgram(
            kGpuProgramGLES3, reinterpret_cast<const uint8_t*>(source.c_str()), source.size(), info));
        // info dies when this function returns, so the parameters are taken out of it and owned by
        // the returned Program.
        made.parameters.reset(info.TakeParameters());
        return made;
    }
    // Makes the program current with the values found in the sheet. The values are written into
    // m_Stream here, which is why callers can release the sheet as soon as this returns. Slot 1
    // carries the program, its layout and its data, and the other stages stay null.
    void Use(Program& program, const ShaderPropertySheet& sheet)
    {
        m_Stream.clear();
        program.parameters->PrepareValuesFromSheet(sheet, m_Stream);
        GpuProgram* programs[kGfxShaderStageCount] = {nullptr, program.program.get()};
        const GpuProgramParameters* parameters[kGfxShaderStageCount] = {nullptr, program.parameters.get()};
        // The pointer is fetched after the values are written, because a growing stream can move
        // its storage.
        const uint8_t* data[kGfxShaderStageCount] = {nullptr, m_Stream.data()};
        m_Device->SetShadersThreadable(programs, parameters, data);
    }
    // A 10 x 10 grid of cells over the target, each its own colour.
    static void QuadValues(int i, float rect[4], float color[4])
    {
        const float cell = 2.0f / 10.0f;
        rect[0] = -1.0f + cell * float(i % 10);
        rect[1] = -1.0f + cell * float(i / 10);
        // Three quarters of a cell, which leaves a gap between neighbours: 0.15 of a 0.2 wide
        // cell.
        rect[2] = rect[3] = cell * 0.75f;
        color[0] = float(i % 10) / 9.0f;
        color[1] = float(i / 10) / 9.0f;
        color[2] = float(i % 7) / 6.0f;
        color[3] = 1.0f;
    }
    // Draws the quad's six indices over four vertices of 12 bytes each, that is three floats. A
    // count of 0 is what the one-by-one passes use for a plain draw; the batches pass their own
    // size.
    void DrawInstances(uint32_t count)
    {
        GfxBuffer* streams[1] = {m_Vertices};
        const uint32_t strides[1] = {12};
        const DrawRange range = {0, 0, 6, 0, 0, 4, count};
        m_Device->DrawBuffers(m_Indices, 2, streams, strides, 1, &range, 1, m_Declaration);
    }
    // The batcher takes a plain function and a context pointer, so self is the fixture that was
    // passed along with it. The count covers one batch and not the whole draw: 100 quads at 40 per
    // block need at least three calls.
    static void DrawBatch(void* self, uint32_t, uint32_t count)
    {
        static_cast<InstancingPixelGLESTest*>(self)->DrawInstances(count);
    }
    std::vector<uint8_t> ReadBack()
    {
        std::vector<uint8_t> pixels(size_t(kSize * kSize * 4));
        // A fatal assertion cannot be used in a function that returns a value, so a failed capture
        // is recorded and the buffer is returned as it stands.
        EXPECT_TRUE(m_Device->CaptureScreenshot(RectInt(0, 0, kSize, kSize), pixels.data()));
        return pixels;
    }
};

TEST_F(InstancingPixelGLESTest, InstancedQuadsMatchTheQuadsDrawnOneByOne)
{
    // Has to come first, because the flags tested on the next line are what it updates.
    UpdateInstancingSupport();
    ASSERT_TRUE((InstancingSupportFlags & kInstancingSupported) != 0);
    Program single = Create(false);
    Program instanced = Create(true);
    ASSERT_TRUE(single.program != nullptr && single.program->IsSupported());
    ASSERT_TRUE(instanced.program != nullptr && instanced.program->IsSupported());
    SetBackBuffer();
    m_Device->SetViewport(RectInt(0, 0, kSize, kSize));

    // One by one.
    Clear(0, 0, 0, 1);
    // Both passes read the same floats from these arrays, so the final comparison can demand equal
    // bytes and needs no tolerance.
    std::vector<float> rects(kQuads * 4), colors(kQuads * 4);
    for (int i = 0; i < kQuads; ++i)
    {
        QuadValues(i, &rects[size_t(i) * 4], &colors[size_t(i) * 4]);
        ShaderPropertySheet* sheet = ShaderPropertySheet::Create(kMemTempAlloc);
        sheet->SetVector(GetPropertyID("_Rect"), &rects[size_t(i) * 4]);
        sheet->SetVector(GetPropertyID("_Color"), &colors[size_t(i) * 4]);
        Use(single, *sheet);
        sheet->Release();
        DrawInstances(0);
    }
    // Must be read before the instanced pass clears the target.
    const std::vector<uint8_t> expected = ReadBack();
    ASSERT_TRUE(NoGLError());

    // Instanced, in three batches of at most the block's 40 instances.
    const GpuProgramParameters* layouts[6] = {nullptr, instanced.parameters.get()};
    InstancingBatcher batcher;
    batcher.Init(layouts, 6);
    // The two properties are _Rect and _Color, the members of InstanceData, and 40 is the length
    // of zorva_Instances in the shader.
    ASSERT_EQ(2u, batcher.GetProperties().size());
    EXPECT_EQ(40u, batcher.GetMaxInstances());
    ShaderPropertySheet* arrays = ShaderPropertySheet::Create(kMemTempAlloc);
    arrays->SetArrayProperty(GetPropertyID("_Rect"), kShaderPropVector, rects.data(), kQuads);
    arrays->SetArrayProperty(GetPropertyID("_Color"), kShaderPropVector, colors.data(), kQuads);
    // Use needs a sheet, but this variant takes its rectangles and colours from the arrays, so
    // nothing is set in this one.
    ShaderPropertySheet* empty = ShaderPropertySheet::Create(kMemTempAlloc);
    Clear(0, 0, 0, 1);
    Use(instanced, *empty);
    ExplicitInstanceSource source;
    // A count of -1 with a null pointer means there is no index list, so instance i takes element
    // i of each array.
    source.Init(arrays, nullptr, nullptr, nullptr, 0, -1, nullptr);
    EXPECT_TRUE(batcher.DrawMeshInstanced(*m_Device, source, nullptr, kQuads, &DrawBatch, this));
    // The source was set up from the arrays sheet, so it is released before that sheet is.
    source.Release();
    const std::vector<uint8_t> actual = ReadBack();
    arrays->Release();
    empty->Release();
    ASSERT_TRUE(NoGLError());

    EXPECT_TRUE(expected == actual);
    // The picture is the grid: a cell centre holds its quad's colour, the gaps stay black.
    // Rows read back bottom first; pixel (20, 59) lies in quad 93.
    const size_t cell = size_t(59 * kSize + 20) * 4;
    // Quad 93 is column 3 of row 9. Red is 3 / 9, which reads back as 85, green is 9 / 9 or 255,
    // and blue is 93 % 7 = 2 over 6, again 85.
    EXPECT_EQ(85, actual[cell]);
    EXPECT_EQ(255, actual[cell + 1]);
    EXPECT_EQ(85, actual[cell + 2]);
    // The last pixel lies beyond quad 99, whose red is full, so a quad drawn too large would show
    // up here as 255.
    EXPECT_EQ(0, actual[size_t((kSize - 1) * kSize + kSize - 1) * 4]);
}

// A scripted draw with an index list: instance k is placed by matrix index[k] of the array and coloured by
// colour k. The list picks the odd cells of an 8 x 8 grid in reverse; an index outside the array and the
// instances past the list get zero matrices and draw nothing. The picture is the listed quads drawn one by one.
TEST_F(InstancingPixelGLESTest, AnIndexListPicksEachInstancesMatrix)
{
    UpdateInstancingSupport();
    ASSERT_TRUE((InstancingSupportFlags & kInstancingSupported) != 0);
    Program single = Create(false, kMatrixQuadBody);
    Program instanced = Create(true, kMatrixQuadBody);
    ASSERT_TRUE(single.program != nullptr && single.program->IsSupported());
    ASSERT_TRUE(instanced.program != nullptr && instanced.program->IsSupported());
    SetBackBuffer();
    m_Device->SetViewport(RectInt(0, 0, kSize, kSize));

    // Cells a quarter unit wide; every value is exact in binary, so both paths place the same pixels.
    std::vector<Matrix4x4f> worlds(64);
    for (int i = 0; i < 64; ++i)
    {
        worlds[size_t(i)].SetIdentity();
        // The scale sits on the diagonal and the offset in column 3, matching the shader's matrix
        // times column vector. For cell 63 both offsets are -1 + 1.75 + 0.0625 = 0.8125.
        worlds[size_t(i)].Get(0, 0) = worlds[size_t(i)].Get(1, 1) = 0.125f;
        worlds[size_t(i)].Get(0, 3) = -1.0f + 0.25f * float(i % 8) + 0.0625f;
        worlds[size_t(i)].Get(1, 3) = -1.0f + 0.25f * float(i / 8) + 0.0625f;
    }
    std::vector<int32_t> list;
    // Gives 63, 61 and so on down to 1, which is 32 entries. The 1000 added next points outside
    // the 64 matrices and makes 33.
    for (int i = 63; i > 0; i -= 2)
        list.push_back(i);
    list.push_back(1000);
    // Two more than the list holds, 35 in all: instance 32 has the bad index, and instances 33 and
    // 34 have none.
    const int32_t instances = int32_t(list.size()) + 2;
    std::vector<float> colors(size_t(instances) * 4);
    for (int k = 0; k < instances; ++k)
    {
        colors[size_t(k) * 4 + 0] = float(k % 4) / 3.0f;
        colors[size_t(k) * 4 + 1] = float(k / 4 % 4) / 3.0f;
        // Blue is full for each instance, so any quad that gets drawn can be told from the black
        // background by its blue byte alone.
        colors[size_t(k) * 4 + 2] = 1.0f;
        colors[size_t(k) * 4 + 3] = 1.0f;
    }

    Clear(0, 0, 0, 1);
    // Stops one short of the end to leave out the 1000, since worlds has no such element.
    for (size_t k = 0; k + 1 < list.size(); ++k)
    {
        ShaderPropertySheet* sheet = ShaderPropertySheet::Create(kMemTempAlloc);
        sheet->SetMatrix(GetPropertyID("_World"), worlds[size_t(list[k])]);
        // The colour follows the position k in the list while the matrix follows list[k]; mixing
        // up the two would change the picture.
        sheet->SetVector(GetPropertyID("_Color"), &colors[k * 4]);
        Use(single, *sheet);
        sheet->Release();
        DrawInstances(0);
    }
    const std::vector<uint8_t> expected = ReadBack();
    ASSERT_TRUE(NoGLError());

    const GpuProgramParameters* layouts[6] = {nullptr, instanced.parameters.get()};
    InstancingBatcher batcher;
    batcher.Init(layouts, 6);
    ASSERT_EQ(40u, batcher.GetMaxInstances());
    ShaderPropertySheet* arrays = ShaderPropertySheet::Create(kMemTempAlloc);
    // The lengths differ on purpose: 64 matrices are reached through the index list, but the
    // colours need one entry for each of the 35 instances.
    arrays->SetArrayProperty(GetPropertyID("zorva_ObjectToWorldArray"), kShaderPropMatrix, worlds.data(), 64);
    arrays->SetArrayProperty(GetPropertyID("_Color"), kShaderPropVector, colors.data(), instances);
    ShaderPropertySheet* empty = ShaderPropertySheet::Create(kMemTempAlloc);
    Clear(0, 0, 0, 1);
    Use(instanced, *empty);
    ExplicitInstanceSource source;
    source.Init(arrays, nullptr, nullptr, nullptr, 0, int32_t(list.size()), list.data());
    // 35 instances: one batch of 40.
    EXPECT_TRUE(batcher.DrawMeshInstanced(*m_Device, source, nullptr, instances, &DrawBatch, this));
    source.Release();
    const std::vector<uint8_t> actual = ReadBack();
    arrays->Release();
    empty->Release();
    ASSERT_TRUE(NoGLError());

    EXPECT_TRUE(expected == actual);
    // Cell 63 (top right) is instance 0's colour, cell 62 beside it stays black; cell 1 is instance 31's.
    const auto at = [&](int cell) { return size_t((cell / 8 * 8 + 4) * kSize + cell % 8 * 8 + 4) * 4; };
    // The lambda gives the byte offset of a cell's middle pixel. Cell 63 is row 7, column 7, so
    // pixel (60, 60) at (60 * 64 + 60) * 4 = 15600. Instance 0 has no red or green, which leaves
    // blue as the byte that proves it was drawn.
    EXPECT_EQ(0, actual[at(63)]);
    EXPECT_EQ(255, actual[at(63) + 2]);
    EXPECT_EQ(0, actual[at(62) + 2]);
    // Cell 1 is the last odd cell in the list, instance 31: 31 % 4 = 3 and 31 / 4 % 4 = 3, so red
    // and green are both full.
    EXPECT_EQ(255, actual[at(1)]);
    EXPECT_EQ(255, actual[at(1) + 1]);
    EXPECT_EQ(255, actual[at(1) + 2]);
}
} // namespace
