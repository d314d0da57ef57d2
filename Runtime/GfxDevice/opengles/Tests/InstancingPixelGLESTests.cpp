#include "Runtime/GfxDevice/InstancingBatcher.h"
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

constexpr int kQuads = 100;
constexpr int kSize = 64;

class InstancingPixelGLESTest : public GfxDeviceGLESPixelTest
{
protected:
    struct Program
    {
        std::unique_ptr<GpuProgram> program;
        std::unique_ptr<GpuProgramParameters> parameters;
    };

    Program Create(bool instanced)
    {
        const std::string source =
            std::string("#version 300 es\n") + (instanced ? "#define INSTANCING_ON\n" : "") + kColoredQuadBody;
        GpuProgramCreationParameters info;
        Program made;
        made.program.reset(m_Device->CreateGpuProgram(
            kGpuProgramGLES3, reinterpret_cast<const uint8_t*>(source.c_str()), source.size(), info));
        made.parameters.reset(info.TakeParameters());
        return made;
    }
    void Use(Program& program, const ShaderPropertySheet& sheet)
    {
        m_Stream.clear();
        program.parameters->PrepareValuesFromSheet(sheet, m_Stream);
        GpuProgram* programs[kGfxShaderStageCount] = {nullptr, program.program.get()};
        const GpuProgramParameters* parameters[kGfxShaderStageCount] = {nullptr, program.parameters.get()};
        const uint8_t* data[kGfxShaderStageCount] = {nullptr, m_Stream.data()};
        m_Device->SetShadersThreadable(programs, parameters, data);
    }
    // A 10 x 10 grid of cells over the target, each its own colour.
    static void QuadValues(int i, float rect[4], float color[4])
    {
        const float cell = 2.0f / 10.0f;
        rect[0] = -1.0f + cell * float(i % 10);
        rect[1] = -1.0f + cell * float(i / 10);
        rect[2] = rect[3] = cell * 0.75f;
        color[0] = float(i % 10) / 9.0f;
        color[1] = float(i / 10) / 9.0f;
        color[2] = float(i % 7) / 6.0f;
        color[3] = 1.0f;
    }
    void DrawInstances(uint32_t count)
    {
        GfxBuffer* streams[1] = {m_Vertices};
        const uint32_t strides[1] = {12};
        const DrawRange range = {0, 0, 6, 0, 0, 4, count};
        m_Device->DrawBuffers(m_Indices, 2, streams, strides, 1, &range, 1, m_Declaration);
    }
    static void DrawBatch(void* self, uint32_t, uint32_t count)
    {
        static_cast<InstancingPixelGLESTest*>(self)->DrawInstances(count);
    }
    std::vector<uint8_t> ReadBack()
    {
        std::vector<uint8_t> pixels(size_t(kSize * kSize * 4));
        EXPECT_TRUE(m_Device->CaptureScreenshot(RectInt(0, 0, kSize, kSize), pixels.data()));
        return pixels;
    }
};

TEST_F(InstancingPixelGLESTest, InstancedQuadsMatchTheQuadsDrawnOneByOne)
{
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
    const std::vector<uint8_t> expected = ReadBack();
    ASSERT_TRUE(NoGLError());

    // Instanced, in three batches of at most the block's 40 instances.
    const GpuProgramParameters* layouts[6] = {nullptr, instanced.parameters.get()};
    InstancingBatcher batcher;
    batcher.Init(layouts, 6);
    ASSERT_EQ(2u, batcher.GetProperties().size());
    EXPECT_EQ(40u, batcher.GetMaxInstances());
    ShaderPropertySheet* arrays = ShaderPropertySheet::Create(kMemTempAlloc);
    arrays->SetArrayProperty(GetPropertyID("_Rect"), kShaderPropVector, rects.data(), kQuads);
    arrays->SetArrayProperty(GetPropertyID("_Color"), kShaderPropVector, colors.data(), kQuads);
    ShaderPropertySheet* empty = ShaderPropertySheet::Create(kMemTempAlloc);
    Clear(0, 0, 0, 1);
    Use(instanced, *empty);
    EXPECT_TRUE(batcher.DrawMeshInstanced(*m_Device, *arrays, kQuads, &DrawBatch, this));
    const std::vector<uint8_t> actual = ReadBack();
    arrays->Release();
    empty->Release();
    ASSERT_TRUE(NoGLError());

    EXPECT_TRUE(expected == actual);
    // The picture is the grid: a cell centre holds its quad's colour, the gaps stay black.
    // Rows read back bottom first; pixel (20, 59) lies in quad 93.
    const size_t cell = size_t(59 * kSize + 20) * 4;
    EXPECT_EQ(85, actual[cell]);
    EXPECT_EQ(255, actual[cell + 1]);
    EXPECT_EQ(85, actual[cell + 2]);
    EXPECT_EQ(0, actual[size_t((kSize - 1) * kSize + kSize - 1) * 4]);
}
} // namespace
