/*
 * Checks how vertex channels become GL attributes and how changed uniforms are uploaded. Channel
 * descriptions are packed into 32-bit words, bound through BindVertexAttributesGLES together with
 * a stream over m_Buffer, and then verified by GL queries, call counts or a drawn image. The
 * uniform test needs no buffer and looks only at which upload calls are made.
 */
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/BuffersGLES.h"
#include "Runtime/GfxDevice/opengles/VertexInputGLES.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Tests/Support/GLCallCounter.h"
#include "Tests/Support/GLTestContext.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// Packs one channel with stream in bits 0-7, offset in 8-15, format in 16-23 and components from
// 24 up. ChannelWord(0, 12, 0, 2) gives 0x02000C00. Nothing is masked, so an offset above 255
// would spill into the format.
uint32_t ChannelWord(uint32_t stream, uint32_t offset, uint32_t format, uint32_t components)
{
    return stream | (offset << 8) | (format << 16) | (components << 24);
}

class VertexInputGLESTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Context.IsValid());
        LogCapture quiet;
        m_Api.Init(kContextLevelES32);
        m_Api.ResetState(m_Context.Record());
    }
    void TearDown() override
    {
        // The buffer is released before the manager is destroyed. Both happen here, while the
        // context still exists, because members are destroyed only after TearDown.
        m_Buffer.reset();
        DestroyBufferManagerGLES();
    }

    // The fixture owns the buffer and the stream holds a plain pointer to it, so a second call
    // invalidates the stream returned by the first.
    VertexStreamGLES MakeStream(const void* data, uint32_t size, uint32_t stride)
    {
        GfxBufferDesc desc;
        desc.size = size;
        desc.target = kGfxBufferTargetVertex;
        m_Buffer.reset(new BufferGLES(desc));
        m_Buffer->Initialize(data);
        return VertexStreamGLES{m_Buffer.get(), stride};
    }

    // Reads GL's own attribute state, so the tests do not depend on what ApiGLES remembers.
    GLint Attrib(int index, GLenum pname)
    {
        GLint value = 0;
        m_Api.gl.glGetVertexAttribiv(index, pname, &value);
        return value;
    }

    GLTestContext m_Context;
    ApiGLES m_Api;
    std::unique_ptr<BufferGLES> m_Buffer;
};
} // namespace

// Mask 0b1011 selects channels 0, 1 and 3. They take locations 0, 1 and 2, since locations count
// the set bits and leave no gap for channel 2.
TEST_F(VertexInputGLESTest, MaskBitsBecomeConsecutiveLocations)
{
    std::vector<uint8_t> vertices(32 * 16, 0);
    VertexStreamGLES stream = MakeStream(vertices.data(), uint32_t(vertices.size()), 32);
    uint32_t words[32] = {};
    words[0] = ChannelWord(0, 0, 0, 3);
    words[1] = ChannelWord(0, 12, 0, 2);
    words[3] = ChannelWord(0, 20, 2, 4);
    // Something left enabled by an earlier draw.
    m_Api.SetVertexAttrib(5, stream.buffer ? m_Buffer->GetDataBuffer()->GetName() : 0, 0, 4, 32, 0);
    BindVertexAttributesGLES(m_Api, 0b1011, words, &stream, 1, 10, 0);

    const auto getPointer =
        reinterpret_cast<PFNGLGETVERTEXATTRIBPOINTERVPROC>(GetGLProcAddress("glGetVertexAttribPointerv"));
    ASSERT_NE(nullptr, getPointer);
    // Base vertex 10 times stride 32 adds 320 bytes to each channel offset.
    const uintptr_t offsets[3] = {0 + 320, 12 + 320, 20 + 320};
    const GLint sizes[3] = {3, 2, 4};
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_EQ(1, Attrib(k, GL_VERTEX_ATTRIB_ARRAY_ENABLED)) << k;
        EXPECT_EQ(sizes[k], Attrib(k, GL_VERTEX_ATTRIB_ARRAY_SIZE)) << k;
        void* pointer = nullptr;
        getPointer(k, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
        EXPECT_EQ(offsets[k], reinterpret_cast<uintptr_t>(pointer)) << k;
    }
    // Location 5 was enabled before the bind, so this shows that leftover attributes are switched
    // off.
    for (int k = 3; k < GetGraphicsCaps().gles.maxVertexAttributes; ++k)
        EXPECT_EQ(0, Attrib(k, GL_VERTEX_ATTRIB_ARRAY_ENABLED)) << k;
    EXPECT_TRUE(m_Api.CheckError(nullptr, __FILE__, __LINE__));
}

TEST_F(VertexInputGLESTest, ChannelsBeyondTheAttributeLimitWarn)
{
    std::vector<uint8_t> vertices(64, 0);
    VertexStreamGLES stream = MakeStream(vertices.data(), 64, 16);
    uint32_t words[32] = {};
    // Nine channels against a limit of 8: channels 0 to 7 fill the locations and channel 8
    // triggers the warning.
    for (int c = 0; c < 9; ++c)
        words[c] = ChannelWord(0, 0, 2, 4);
    words[10] = ChannelWord(1, 0, 2, 4); // default-values stream: not supplied
    words[11] = ChannelWord(3, 0, 2, 4); // beyond the streams
    // Lowered by hand, so the result does not depend on the driver's limit.
    GetGraphicsCaps().gles.maxVertexAttributes = 8;
    LogCapture log;
    GLCallCounter calls(m_Api);
    // 0xDFF sets bits 0 to 8, 10 and 11.
    BindVertexAttributesGLES(m_Api, 0xDFF, words, &stream, 1, 0, 4);
    EXPECT_NE(std::string::npos,
              log.Console().find("OpenGL warning: Trying to bind too many vertex attributes (got 8 max is 8).\n"))
        << log.Console();
    // Channels 10 and 11 are skipped silently.
    const std::string console = log.Console();
    // First and last occurrence coincide, so the warning appears exactly once.
    EXPECT_EQ(console.find("Trying to bind too many"), console.rfind("Trying to bind too many"));
    EXPECT_EQ(8, calls.Count("glVertexAttribPointer"));
}

TEST_F(VertexInputGLESTest, QuadDrawnThroughBoundAttributesReadsBackExactly)
{
    struct Vertex
    {
        float x, y;
        uint8_t rgba[4];
    };
    // All corners share one colour, so interpolation cannot alter it and each pixel can be
    // compared exactly.
    const Vertex quad[4] = {{-1, -1, {10, 200, 30, 255}},
                            {1, -1, {10, 200, 30, 255}},
                            {-1, 1, {10, 200, 30, 255}},
                            {1, 1, {10, 200, 30, 255}}};
    VertexStreamGLES stream = MakeStream(quad, sizeof(quad), sizeof(Vertex));
    uint32_t words[32] = {};
    words[0] = ChannelWord(0, 0, 0, 2);
    // The colour follows two 4-byte floats, hence offset 8. As the second bit set in 0b101,
    // channel 2 lands on location 1, where the shader expects it.
    words[2] = ChannelWord(0, 8, 2, 4);

    const char* vertex = "#version 300 es\nlayout(location = 0) in vec2 p;\nlayout(location = 1) in vec4 c;\n"
                         "out vec4 v;\nvoid main() { v = c; gl_Position = vec4(p, 0.0, 1.0); }\n";
    const char* fragment =
        "#version 300 es\nprecision mediump float;\nin vec4 v;\nout vec4 o;\nvoid main() { o = v; }\n";
    uint32_t vs = m_Api.CreateShader(kShaderStageVertex, vertex);
    uint32_t fs = m_Api.CreateShader(kShaderStageFragment, fragment);
    ASSERT_TRUE(m_Api.CheckShader(vs) && m_Api.CheckShader(fs));
    uint32_t program = m_Api.CreateProgram(vs, 0, 0, 0, fs);
    m_Api.LinkProgram(program);
    ASSERT_TRUE(m_Api.CheckProgram(program));

    uint32_t target = m_Api.CreateRenderbuffer(1, kFormatRGBA8_UNorm, 4, 4);
    FramebufferHandle fbo = m_Api.GenFramebuffer();
    m_Api.BindFramebuffer(0, fbo);
    m_Api.gl.glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, target);
    m_Api.gl.glViewport(0, 0, 4, 4);
    m_Api.SetCullMode(0);
    m_Api.UseProgram(program);
    BindVertexAttributesGLES(m_Api, 0b101, words, &stream, 1, 0, 0);
    m_Api.DrawArrays(1, 0, 4, 1);
    m_Api.BindFramebuffer(1, fbo);
    std::array<uint8_t, 4 * 16> pixels{};
    m_Api.gl.glReadPixels(0, 0, 4, 4, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(0, std::memcmp(&pixels[size_t(i) * 4], quad[0].rgba, 4)) << "pixel " << i;
    EXPECT_TRUE(m_Api.CheckError(nullptr, __FILE__, __LINE__));
    m_Api.DeleteProgram(program);
    m_Api.DeleteShader(vs);
    m_Api.DeleteShader(fs);
    m_Api.DeleteRenderbuffer(target);
}

TEST_F(VertexInputGLESTest, UniformArrayUploadsChangedEntriesByShape)
{
    const std::vector<UniformDescGLES> uniforms = {
        {1, 0, 0, 0, 1, 4, 0}, // vec4
        {2, 1, 2, 0, 3, 3, 2}, // mat3[2] as row vectors
        {3, 2, 0, 5, 1, 2, 0}, // uvec2
    };
    UniformArrayGLES array;
    array.Build(uniforms);
    // The mat3[2] holds 2 * 3 * 3 = 18 floats, so 17 is the last; it stays NaN until a value is
    // set.
    EXPECT_TRUE(std::isnan(array.Values(1)[17]));
    GLCallCounter calls(m_Api);
    array.Upload(m_Api, 0, uniforms); // everything counts as changed at first
    EXPECT_EQ(1, calls.Count("glUniform4fv"));
    // All six rows of the two matrices go out in a single call.
    EXPECT_EQ(1, calls.Count("glUniform3fv"));
    EXPECT_EQ(1, calls.Count("glUniform2uiv"));
    calls.Reset();
    const float v[4] = {1, 2, 3, 4};
    // The last argument is a stamp compared with the one given to Upload: 7 against 6 is sent, 5
    // against 6 is not.
    array.Set(0, v, 4, 7);
    array.Set(2, v, 2, 5);
    array.Upload(m_Api, 6, uniforms);
    EXPECT_EQ(1, calls.Count("glUniform4fv"));
    EXPECT_EQ(0, calls.Count("glUniform3fv") + calls.Count("glUniform2uiv"));
    m_Api.gl.glGetError(); // no program is bound: the driver refuses the uploads themselves
}
