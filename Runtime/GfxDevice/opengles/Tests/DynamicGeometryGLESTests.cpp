// Immediate-mode drawing, the dynamic vertex buffer and the shared draw buffers on the OpenGL ES device, read
// back in pixels: chunks of 768 vertices carry a strip over, quads become triangles, drawing without a program
// draws nothing, missing channels read the default stream, the quad index buffers index past 16-bit vertex
// numbers and dynamic batches draw their meshes where their matrices put them.

#include "Classes/RenderingAPISelection.h"
#include "Classes/Zorva/DisplayManager.h"
#include "Runtime/GfxDevice/DrawImmediate.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Tests/Support/GLTestContext.h"
#include "Tests/Support/ImmediateDrawingGLES.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
typedef std::array<uint8_t, 4> Pixel;

// Stands in for the shell's choice of rendering interface and gives the same number the test
// context is created with.
int32_t SelectDynamicGeometryInterface()
{
    return 3;
}

// Brings up a whole device on a 64 by 64 screen for each test and leaves it with a black back
// buffer, no culling and no program set. Tests call UseProgram themselves, since one of them needs
// its absence.
class DynamicGeometryGLESTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Context.IsValid());
        // The global device is remembered here so that TearDown can put it back.
        m_PreviousReal = GetUncheckedRealGfxDevice();
        // The context, the screen size and the callbacks are set before the device is created, and
        // the device is registered before anything is drawn with it.
        ZorvaSetEAGLContext(m_Context.Context());
        ZorvaSetMainScreenSize(64, 64);
        SetGfxDeviceShellCallbacks({&SelectDynamicGeometryInterface, nullptr});
        m_Device = GfxDeviceCreateGLES(kGfxRendererOpenGLES3x);
        ASSERT_NE(nullptr, m_Device);
        SetRealGfxDevice(m_Device);
        GpuProgramCreationParameters info;
        m_Program.reset(m_Device->CreateGpuProgram(kGpuProgramGLES3,
                                                   reinterpret_cast<const uint8_t*>(kVertexColorProgramGLES),
                                                   std::strlen(kVertexColorProgramGLES), info));
        ASSERT_NE(nullptr, m_Program);
        ASSERT_TRUE(m_Program->IsSupported());
        // Creating the program filled in its parameters; TakeParameters hands them over, and the
        // fixture owns them from here on.
        m_Parameters.reset(info.TakeParameters());
        GfxRasterState raster;
        // All fields zero means cull mode 0, so triangles show whichever way they wind.
        std::memset(&raster, 0, sizeof(raster));
        m_Device->SetRasterState(m_Device->CreateRasterState(raster));
        m_Device->BeginFrame();
        ClearBackBuffer();
    }
    // Runs even when an assertion ended SetUp early. The program is released while its device is
    // alive, and the previous device is back in the global before this one is deleted, so the
    // global never points at a deleted device. The context goes after the device.
    void TearDown() override
    {
        m_Program.reset();
        SetRealGfxDevice(m_PreviousReal);
        // Null when SetUp stopped before the device was created.
        if (m_Device != nullptr)
            ZORVA_DELETE(m_Device, kMemGfxDevice);
        ZorvaSetEAGLContext(nullptr);
        SetGfxDeviceShellCallbacks({nullptr, nullptr});
    }
    // Binds the back buffer again and clears its colour only, to the value of kClearBlack. Tests
    // that compare two drawings call it in between, so the second frame holds nothing of the
    // first.
    void ClearBackBuffer()
    {
        RenderTargetSetup setup;
        std::memset(&setup, 0, sizeof(setup));
        setup.color[0] = m_Device->GetBackBufferColorSurface();
        setup.depth = m_Device->GetBackBufferDepthSurface();
        setup.colorCount = 1;
        setup.cubemapFace = -1;
        setup.flags = 0x10;
        m_Device->SetRenderTargets(setup);
        m_Device->SetViewport(RectInt(0, 0, 64, 64));
        m_Device->Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    }
    // Puts the program and its parameters in slot 1 of the stage arrays; slot 0 and the remaining
    // ones stay null, as do all the data pointers.
    void UseProgram()
    {
        GpuProgram* programs[kGfxShaderStageCount] = {nullptr, m_Program.get()};
        const GpuProgramParameters* parameters[kGfxShaderStageCount] = {nullptr, m_Parameters.get()};
        const uint8_t* data[kGfxShaderStageCount] = {};
        m_Device->SetShadersThreadable(programs, parameters, data);
    }
    std::vector<uint8_t> Frame()
    {
        std::vector<uint8_t> pixels(64 * 64 * 4);
        // An ASSERT cannot be used in a function that returns a value, so a failed capture is
        // recorded and the test goes on.
        EXPECT_TRUE(m_Device->CaptureScreenshot(RectInt(0, 0, 64, 64), pixels.data()));
        return pixels;
    }
    static Pixel At(const std::vector<uint8_t>& frame, int x, int y)
    {
        // Rows are 64 pixels of four bytes with no padding: pixel (4, 56) starts at (56 * 64 + 4)
        // * 4 = 14352.
        const size_t i = (size_t(y) * 64 + x) * 4;
        return {frame[i], frame[i + 1], frame[i + 2], frame[i + 3]};
    }
    const GfxDrawStats& Stats() { return m_Device->GetFrameStats().GetDrawStats(); }

    GLTestContext m_Context{3};
    GfxDevice* m_PreviousReal = nullptr;
    // Owned by the fixture although it is a raw pointer: it must be freed with ZORVA_DELETE under
    // the label kMemGfxDevice.
    GfxDeviceGLES* m_Device = nullptr;
    std::unique_ptr<GpuProgram> m_Program;
    std::unique_ptr<GpuProgramParameters> m_Parameters;
};

const Pixel kClearBlack = {0, 0, 0, 255};
const Pixel kDrawnWhite = {255, 255, 255, 255};

// A static buffer holding the bytes.
GfxBuffer* MakeBuffer(GfxDevice& device, uint32_t target, const void* bytes, size_t size, uint32_t stride)
{
    // The caller owns the result and gives it back with DeleteBuffer. When creation fails nothing
    // is uploaded and null is returned, which the callers assert on.
    GfxBufferDesc desc;
    desc.size = uint32_t(size);
    desc.target = target;
    desc.usage = kGfxBufferUsageStatic;
    desc.stride = stride;
    GfxBuffer* buffer = device.CreateBuffer(desc);
    if (buffer != nullptr)
        device.InitializeBuffer(buffer, bytes, 0);
    return buffer;
}

// `count` quads of four SceneVertex corners each, every one outside the viewport but the last, which covers
// the square (x0, y0) to (x1, y1) in clip space in the colour given.
std::vector<SceneVertex> QuadsWithTheLastVisible(uint32_t count, float x0, float y0, float x1, float y1,
                                                 const SceneVertex& colour)
{
    // Clip space ends at 1, so a vertex at (5, 5) is off screen. The four corners of a hidden quad
    // also coincide, which leaves it no area.
    std::vector<SceneVertex> vertices(size_t(count) * 4, SceneVertex{5, 5, 0, 1, 0, 0, 1});
    // Needs a count of at least one, as there must be four vertices to step back over.
    SceneVertex* last = &vertices[vertices.size() - 4];
    // The corners run around the square, so 0, 1, 2 and 0, 2, 3 are its two halves.
    const float corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    for (int i = 0; i < 4; ++i)
        last[i] = {corners[i][0], corners[i][1], 0, colour.r, colour.g, colour.b, colour.a};
    return vertices;
}
} // namespace

TEST_F(DynamicGeometryGLESTest, ThreeVerticesDrawOneTriangle)
{
    UseProgram();
    // Statistics restart here so that they cover this draw alone.
    m_Device->GetFrameStats().ResetFrameStats();
    DrawImmediate(*m_Device, kDynamicVBOTriangles,
                  {{-1, -1, 0, 1, 0, 0, 1}, {1, -1, 0, 1, 0, 0, 1}, {-1, 1, 0, 1, 0, 0, 1}});
    const std::vector<uint8_t> frame = Frame();
    // The triangle covers half the viewport: the first two points lie in that half and (60, 60) in
    // the other.
    EXPECT_EQ((Pixel{255, 0, 0, 255}), At(frame, 4, 4));
    EXPECT_EQ((Pixel{255, 0, 0, 255}), At(frame, 4, 56));
    EXPECT_EQ(kClearBlack, At(frame, 60, 60));
    EXPECT_EQ(1, Stats().drawCalls);
    EXPECT_EQ(1, Stats().primitives);
}

TEST_F(DynamicGeometryGLESTest, AStripOfAThousandVerticesCrossesTheChunkAsOneBufferDrawsIt)
{
    const std::vector<SceneVertex> strip = SweepingStrip(1000);
    UseProgram();
    m_Device->GetFrameStats().ResetFrameStats();
    DrawImmediate(*m_Device, kDynamicVBOTriangleStrip, strip);
    // 766 triangles from the first chunk, 232 from the second.
    EXPECT_EQ(2, Stats().drawCalls);
    // A strip of n vertices makes n - 2 triangles. The first 768 give 766; the remaining 232 with
    // the two carried over make 234 and give 232. The sum is 998, as for an unbroken strip of
    // 1000. Without the carried pair two triangles would be lost at the seam.
    EXPECT_EQ(998, Stats().primitives);
    const std::vector<uint8_t> immediate = Frame();
    // Samples every third column along the middle row, where a gap between the chunks would show
    // as black.
    for (int x = 0; x < 64; x += 3)
        EXPECT_NE(kClearBlack, At(immediate, x, 32)) << "column " << x << " left uncovered";
    ClearBackBuffer();
    DrawFromBuffer(*m_Device, kDynamicVBOTriangleStrip, strip);
    // The whole frames are compared byte for byte; EXPECT_TRUE keeps a failure down to the message
    // instead of printing both buffers.
    EXPECT_TRUE(immediate == Frame()) << "the strip drawn in two chunks differs from the one drawn at once";
}

// Pins down that, unlike a triangle strip, a line strip starts afresh in the second chunk. The 768
// and 232 vertices give 767 + 231 = 998 segments, where one buffer gives 999.
TEST_F(DynamicGeometryGLESTest, ALineStripIsNotContinuedAcrossTheChunk)
{
    const std::vector<SceneVertex> line = SplitLineStrip(1000);
    UseProgram();
    DrawImmediate(*m_Device, kDynamicVBOLineStrip, line);
    const std::vector<uint8_t> immediate = Frame();
    ClearBackBuffer();
    DrawFromBuffer(*m_Device, kDynamicVBOLineStrip, line);
    const std::vector<uint8_t> buffered = Frame();
    // The segment from vertex 768 to 769 crosses the middle only when drawn at once.
    EXPECT_EQ((Pixel{255, 255, 0, 255}), At(buffered, 32, 32));
    EXPECT_EQ(kClearBlack, At(immediate, 32, 32));
    // Both halves are drawn either way.
    EXPECT_EQ(At(buffered, 3, 28), At(immediate, 3, 28));
    EXPECT_EQ(At(buffered, 60, 28), At(immediate, 60, 28));
    // Two black pixels would also be equal, so the second half is checked to have been drawn at
    // all.
    EXPECT_NE(kClearBlack, At(immediate, 60, 28));
}

TEST_F(DynamicGeometryGLESTest, QuadsAreDrawnAsTwoTrianglesOnADeviceWithoutQuads)
{
    // With native quads no conversion would take place and the test would show nothing.
    ASSERT_FALSE(GetGraphicsCaps().hasNativeQuad);
    UseProgram();
    DrawImmediate(*m_Device, kDynamicVBOQuads,
                  {{-0.5f, -0.5f, 0, 0, 1, 0, 1},
                   {0.5f, -0.5f, 0, 0, 1, 0, 1},
                   {0.5f, 0.5f, 0, 0, 1, 0, 1},
                   {-0.5f, 0.5f, 0, 0, 1, 0, 1}});
    const std::vector<uint8_t> frame = Frame();
    // The square spans pixels 16 to 48. Two of these points lie on one diagonal and the others on
    // either side of it, so a missing triangle leaves at least one of them black.
    for (const auto& p : {std::array<int, 2>{20, 20}, {43, 20}, {43, 43}, {20, 43}})
        EXPECT_EQ((Pixel{0, 255, 0, 255}), At(frame, p[0], p[1]));
    EXPECT_EQ(kClearBlack, At(frame, 10, 10));
}

TEST_F(DynamicGeometryGLESTest, EndWithoutAProgramLogsOncePerEndAndDrawsNothing)
{
    LogCapture log;
    // UseProgram is left out on purpose. Two rounds tell a message per End from one that is logged
    // only the first time.
    for (int i = 0; i < 2; ++i)
        DrawImmediate(*m_Device, kDynamicVBOTriangles,
                      {{-1, -1, 0, 1, 1, 1, 1}, {1, -1, 0, 1, 1, 1, 1}, {-1, 1, 0, 1, 1, 1, 1}});
    EXPECT_EQ(2, log.Count("GL.End requires material.SetPass before!"));
    EXPECT_EQ(kClearBlack, At(Frame(), 4, 4));
    // The skip flag leaves the check out: with no program there is still nothing to draw with.
    m_Device->ImmediateBegin(kDynamicVBOTriangles, kImmediatePositionColor);
    // Set between Begin and End, so it is in force when End would make its check.
    m_Device->GetImmediateMode()->SetSkipShaderCheck(true);
    m_Device->ImmediateVertex(0, 0, 0);
    m_Device->ImmediateEnd();
    // The count is still the 2 from the loop: the third End stayed silent.
    EXPECT_EQ(2, log.Count("GL.End requires material.SetPass before!"));
}

// Follows one open batch from Begin to End: calls that must be ignored are mixed in, the current
// vertex is inspected after them, and the final pixel shows that the batch still draws as it was
// first opened.
TEST_F(DynamicGeometryGLESTest, ASecondBeginWhileOpenChangesNeitherTypeNorColour)
{
    UseProgram();
    GfxImmediateMode& immediate = *m_Device->GetImmediateMode();
    m_Device->ImmediateBegin(kDynamicVBOTriangles, kImmediatePositionColor);
    m_Device->ImmediateColor(0, 0, 1, 1);
    // Asks for points while triangles are open; had it taken effect, the type would change and the
    // three vertices below would not fill an area.
    m_Device->ImmediateBegin(kDynamicVBOPoints, kImmediatePositionColor);
    EXPECT_EQ(kDynamicVBOTriangles, immediate.GetPrimitiveType());
    EXPECT_EQ(1.0f, immediate.GetCurrentVertex().color[2]);
    EXPECT_EQ(0.0f, immediate.GetCurrentVertex().color[0]);
    // Texture units outside 0 to 3 change nothing.
    ImmediateVertexRecord before = immediate.GetCurrentVertex();
    // Tries the nearest unit on both sides of the range and one far outside it.
    for (int32_t unit : {-1, 4, 100})
        m_Device->ImmediateTexCoord(unit, 9, 9, 9);
    // The whole record is compared, because a write for unit -1 or 4 would land in a neighbouring
    // field rather than in a texture coordinate.
    EXPECT_EQ(0, std::memcmp(&before, &immediate.GetCurrentVertex(), sizeof(before)));
    // Unit 3 is the last one accepted.
    m_Device->ImmediateTexCoord(3, 9, 8, 7);
    EXPECT_EQ(7.0f, immediate.GetCurrentVertex().texCoords[3][2]);
    m_Device->ImmediateVertex(-1, -1, 0);
    m_Device->ImmediateVertex(1, -1, 0);
    m_Device->ImmediateVertex(-1, 1, 0);
    m_Device->ImmediateEnd();
    // The blue set before the second Begin reaches the pixels, since each vertex takes the colour
    // current when it is issued.
    EXPECT_EQ((Pixel{0, 0, 255, 255}), At(Frame(), 4, 4));
}

TEST_F(DynamicGeometryGLESTest, TheDeviceStartsWithItsDefaultStreamsAndRestartsItsDynamicBuffers)
{
    uint32_t stride = 0;
    GfxBuffer* bytes = m_Device->GetDefaultVertexBuffer(0, 1, &stride);
    EXPECT_NE(nullptr, bytes);
    EXPECT_EQ(20u, stride);
    // Asking again for a single vertex finds the buffer large enough, so the same one comes back.
    EXPECT_EQ(bytes, m_Device->GetDefaultVertexBuffer(0, 1, &stride)) << "made when the device started";
    // Where appending is not available, the mode read after the draw below is expected to be 1.
    EXPECT_FALSE(GetGraphicsCaps().hasDynamicBufferAppend);
    UseProgram();
    DrawImmediate(*m_Device, kDynamicVBOTriangles,
                  {{-1, -1, 0, 1, 0, 0, 1}, {1, -1, 0, 1, 0, 0, 1}, {-1, 1, 0, 1, 0, 0, 1}});
    EXPECT_EQ(1, GetDynamicBufferMode());
}

TEST_F(DynamicGeometryGLESTest, AMissingColourReadsWhiteFromTheDefaultStreamForEveryVertex)
{
    // Positions only: the program's colour input has no channel of the mesh.
    const std::vector<SceneVertex> strip = SweepingStrip(1000);
    std::vector<float> positions;
    for (const SceneVertex& v : strip)
        positions.insert(positions.end(), {v.x, v.y, v.z});
    // Three floats of four bytes each make the stride of 12.
    GfxBuffer* mesh = MakeBuffer(*m_Device, kGfxBufferTargetVertex, positions.data(), positions.size() * 4, 12);
    ASSERT_NE(nullptr, mesh);
    VertexChannelsInfo channels;
    std::memset(&channels, 0, sizeof(channels));
    channels.channels[kVertexChannelPosition] = ChannelInfo{0, 0, kVertexFormatFloat32, 3};
    // Tells AddDefaultStream what the mesh supplies. Position and colour are wanted and only
    // position is available, so colour has to come from a second stream.
    const uint32_t available = 1u << kVertexChannelPosition;
    MeshVertexFormat& format = *GetMeshVertexFormatManager().GetMeshVertexFormat(channels);
    VertexStreamList streams;
    streams.buffers[0] = mesh;
    streams.strides[0] = 12;
    streams.count = 1;
    AddDefaultStream(*m_Device, streams, 1000, kImmediatePositionColor, available);
    // Stops the test before buffers[1] is read if no stream was added.
    ASSERT_EQ(2, streams.count);
    // The device had room for one vertex when it started; every one of the 1000 must read white.
    EXPECT_GE(streams.buffers[1]->GetSize(), 1000u * streams.strides[1]);
    UseProgram();
    // Draws without an index buffer, so the range gives 1000 vertices and no indices.
    const DrawRange range = {kDynamicVBOTriangleStrip, 0, 0, 0, 0, 1000, 0};
    m_Device->DrawBuffers(nullptr, 2, streams.buffers, streams.strides, streams.count, &range, 1,
                          format.GetVertexDeclaration(*m_Device, kImmediatePositionColor));
    const std::vector<uint8_t> frame = Frame();
    // Checks 22 columns in three rows. A default stream too short for the strip could leave the
    // later vertices with some other colour.
    for (int x = 0; x < 64; x += 3)
        for (int y : {2, 32, 61})
            EXPECT_EQ(kDrawnWhite, At(frame, x, y)) << "at " << x << ", " << y;
    // Only the mesh was made by the test; the default stream belongs to the device.
    m_Device->DeleteBuffer(mesh);
}

// Draws only the last quad where it can be seen, so the picture depends on the highest indices in
// the shared buffer. If index 65536 wrapped to 0, it would select a hidden quad and the square
// would stay black.
TEST_F(DynamicGeometryGLESTest, TheQuadIndexBuffersDrawEachQuadAsTwoTriangles)
{
    struct Case
    {
        uint32_t quads;
        uint32_t indexStride;
        SceneVertex colour;
    };
    // The 16385th quad's vertices are numbered from 65536: only 32-bit indices reach them.
    for (const Case& c : {Case{3, 2, {0, 0, 0, 0, 1, 0, 1}}, Case{16385, 4, {0, 0, 0, 1, 0, 1, 1}}})
    {
        SCOPED_TRACE(c.quads);
        ClearBackBuffer();
        const std::vector<SceneVertex> vertices = QuadsWithTheLastVisible(c.quads, -0.5f, -0.5f, 0.5f, 0.5f, c.colour);
        GfxBuffer* buffer = MakeBuffer(*m_Device, kGfxBufferTargetVertex, vertices.data(),
                                       vertices.size() * sizeof(SceneVertex), sizeof(SceneVertex));
        ASSERT_NE(nullptr, buffer);
        GfxBuffer* indices = m_Device->GetQuadIndexBuffer(c.quads);
        ASSERT_NE(nullptr, indices);
        // Three quads use vertices 0 to 11, which fit two-byte indices. With 16385 quads the last
        // vertex is 16385 * 4 - 1 = 65539, beyond the 65535 that 16 bits can hold, so the stride
        // becomes 4.
        EXPECT_EQ(c.indexStride, indices->GetStride());
        VertexChannelsInfo channels;
        std::memset(&channels, 0, sizeof(channels));
        channels.channels[kVertexChannelPosition] = ChannelInfo{0, 0, kVertexFormatFloat32, 3};
        // Colour follows the three position floats, hence the offset of 12.
        channels.channels[kVertexChannelColor] = ChannelInfo{0, 12, kVertexFormatFloat32, 4};
        GfxBuffer* streams[1] = {buffer};
        const uint32_t strides[1] = {sizeof(SceneVertex)};
        // Each quad takes six indices and four vertices: 18 and 12 for three quads, 98310 and
        // 65540 for 16385.
        const DrawRange range = {kDynamicVBOTriangles, 0, c.quads * 6, 0, 0, c.quads * 4, 0};
        UseProgram();
        m_Device->DrawBuffers(indices, int32_t(c.indexStride), streams, strides, 1, &range, 1,
                              m_Device->GetVertexDeclaration(channels, 0));
        const std::vector<uint8_t> frame = Frame();
        // The conversion is exact because the colours used are only 0 and 1.
        const Pixel expected = {uint8_t(c.colour.r * 255), uint8_t(c.colour.g * 255), uint8_t(c.colour.b * 255), 255};
        // Both triangles of the square: one corner of each side of its diagonal.
        for (const auto& p : {std::array<int, 2>{20, 20}, {43, 20}, {43, 43}, {20, 43}, {32, 32}})
            EXPECT_EQ(expected, At(frame, p[0], p[1])) << "at " << p[0] << ", " << p[1];
        EXPECT_EQ(kClearBlack, At(frame, 10, 10));
        EXPECT_EQ(kClearBlack, At(frame, 54, 54));
        // The index buffer is shared and stays with the device, so only the vertex buffer is
        // deleted.
        m_Device->DeleteBuffer(buffer);
    }
}

TEST_F(DynamicGeometryGLESTest, ADynamicBatchDrawsEachMeshWhereItsMatrixPutsIt)
{
    // A square of positions and colours around the origin; the batch moves one copy left and one right.
    VertexData square;
    square.Resize(4, kImmediatePositionColor, 0, SingleStreamLayout, DefaultChannelFormats);
    ASSERT_TRUE(square.IsStandardLayout());
    const float corners[4][2] = {{-0.25f, -0.25f}, {0.25f, -0.25f}, {0.25f, 0.25f}, {-0.25f, 0.25f}};
    const uint32_t stride = square.GetStream(0).stride;
    for (int i = 0; i < 4; ++i)
    {
        // Stride and offsets are taken from the vertex data itself, so the writes follow whatever
        // layout Resize chose.
        uint8_t* vertex = square.GetData() + size_t(i) * stride;
        const float position[3] = {corners[i][0], corners[i][1], 0};
        std::memcpy(vertex + square.GetChannel(kVertexChannelPosition).offset, position, 12);
        // Colour is four bytes here, not the four floats of SceneVertex.
        const uint8_t cyan[4] = {0, 255, 255, 255};
        std::memcpy(vertex + square.GetChannel(kVertexChannelColor).offset, cyan, 4);
    }
    Matrix4x4f left, right;
    left.SetIdentity();
    right.SetIdentity();
    // Row 0, column 3 holds the translation along x.
    left.Get(0, 3) = -0.5f;
    right.Get(0, 3) = 0.5f;
    // The same square for both topologies: four indices as a quad, six as two triangles.
    const uint16_t quad[4] = {0, 1, 2, 3};
    const uint16_t triangles[6] = {0, 1, 2, 0, 2, 3};
    UseProgram();
    VertexDeclaration* declaration = m_Device->GetVertexDeclaration(square.GetChannels(), 0);
    for (int32_t topology : {int32_t(kDynamicVBOQuads), int32_t(kDynamicVBOTriangles)})
    {
        SCOPED_TRACE(topology);
        ClearBackBuffer();
        const bool quads = topology == kDynamicVBOQuads;
        m_Device->GetFrameStats().ResetFrameStats();
        // Reserves for both copies together: 8 vertices, and 8 indices as quads or 12 as
        // triangles.
        m_Device->BeginDynamicBatching(kImmediatePositionColor, square.GetChannelMask(), stride, declaration, 8,
                                       quads ? 8 : 12, topology);
        m_Device->DynamicBatchMesh(&square, kImmediatePositionColor, 0, 4, quads ? quad : triangles, quads ? 4 : 6,
                                   left);
        // Both copies pass indices 0 to 3. In the joint draw the second copy's vertices come after
        // the first four, so its indices have to end up at 4 to 7.
        m_Device->DynamicBatchMesh(&square, kImmediatePositionColor, 0, 4, quads ? quad : triangles, quads ? 4 : 6,
                                   right);
        m_Device->EndDynamicBatching(kNoScaleTransform);
        EXPECT_EQ(1, Stats().drawCalls);
        // Quads are counted as the triangles they become, so two squares make 4 primitives in
        // either topology.
        EXPECT_EQ(4, Stats().primitives);
        EXPECT_EQ(8, Stats().vertices);
        const std::vector<uint8_t> frame = Frame();
        // Square centres at x = 16 and 48 pixels, 8 pixels to each side.
        for (int x : {10, 16, 21, 42, 48, 53})
            for (int y : {26, 32, 37})
                EXPECT_EQ((Pixel{0, 255, 255, 255}), At(frame, x, y)) << "at " << x << ", " << y;
        // The gap between the squares, a point beyond each in height, and both outer sides: a copy
        // left at the origin would cover (32, 32).
        for (const auto& p : {std::array<int, 2>{32, 32}, {16, 45}, {48, 18}, {3, 32}, {60, 32}})
            EXPECT_EQ(kClearBlack, At(frame, p[0], p[1])) << "at " << p[0] << ", " << p[1];
    }
}
