/*
 * Runs ApiGLES on an ES 3.2 level context and judges it from outside: by pixels read back, GL
 * state queries, counts of GL entry points and captured log text. The fixture builds the context,
 * then initialises the API and resets its state, and tests draw into renderbuffer targets of their
 * own. Binding index 0 is the draw framebuffer and index 1 the read framebuffer, so a target is
 * bound to 1 before its pixels are read. Some tests change the shared graphics caps or swap a
 * function pointer in m_Api.gl, which forces paths the driver would not take by itself.
 */
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Tests/Support/GLCallCounter.h"
#include "Tests/Support/GLTestContext.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <array>
#include <deque>

namespace
{
class ApiGLESDrawTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so no test calls GL without a
        // context.
        ASSERT_TRUE(m_Context.IsValid());
        LogCapture quiet;
        // Init comes before ResetState and before any use of m_Api.gl, whose entry points the
        // helpers below call directly.
        m_Api.Init(kContextLevelES32);
        m_Api.ResetState(m_Context.Record());
    }

    // A framebuffer object with one RGBA8 colour renderbuffer of the size; samples 0 is single-sampled.
    FramebufferHandle MakeTarget(int width, int height, int samples, GLuint& renderbuffer)
    {
        // On return the renderbuffer is still bound to GL_RENDERBUFFER and the new framebuffer is
        // still the draw target. Callers rely on both: they clear or query straight away without
        // binding again. The caller owns both objects and has to delete them.
        m_Api.gl.glGenRenderbuffers(1, &renderbuffer);
        m_Api.gl.glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
        // With a sample count of 0 this call acts like plain glRenderbufferStorage, so one path
        // serves both kinds of target.
        m_Api.gl.glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
        const FramebufferHandle fbo = m_Api.GenFramebuffer();
        // The attachment and the status check below act on whatever is bound for drawing, so the
        // new framebuffer must be bound first.
        m_Api.BindFramebuffer(0, fbo);
        m_Api.gl.glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
        EXPECT_EQ(GL_FRAMEBUFFER_COMPLETE, m_Api.gl.glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER));
        return fbo;
    }

    // Members are destroyed in reverse order, so the context declared here outlives m_Api.
    GLTestContext m_Context;
    ApiGLES m_Api;
};

// A GL entry point is a plain function pointer and can carry no state, so the queue lives at file
// scope. A test that uses it has to fill it first.
std::deque<GLenum> s_PendingErrors;
GLenum PopPendingError()
{
    // An empty queue answers as GL does when nothing is wrong, which ends a loop that reads errors
    // until GL_NO_ERROR.
    if (s_PendingErrors.empty())
        return GL_NO_ERROR;
    const GLenum error = s_PendingErrors.front();
    s_PendingErrors.pop_front();
    return error;
}

// Put in place of glGetShaderiv, it makes each query read 0: the compile status becomes GL_FALSE
// and the info log length becomes 0.
void AnswerZero(GLuint, GLenum, GLint* value)
{
    *value = 0;
}
} // namespace

TEST_F(ApiGLESDrawTest, ClearFillsTheFramebufferExactly)
{
    GLuint renderbuffer = 0;
    FramebufferHandle target = MakeTarget(8, 8, 0, renderbuffer);
    // The channels are chosen to land on whole bytes: 0.2 * 255 = 51, 0.4 * 255 = 102 and 0.6 *
    // 255 = 153, so the comparison needs no tolerance.
    const float color[4] = {0.2f, 0.4f, 0.6f, 1.0f};
    m_Api.Clear(GL_COLOR_BUFFER_BIT, color, false, 0, 1.0f);
    m_Api.BindFramebuffer(1, target);
    EXPECT_EQ((std::array<uint8_t, 4>{51, 102, 153, 255}), GLTestContext::ReadPixel(m_Api, 3, 5));

    // Alpha only: the colour stays, and the colour mask is whole again afterwards.
    const float other[4] = {1.0f, 1.0f, 1.0f, 0.0f};
    // The third argument limits the clear to alpha. The white in the other channels would show up
    // as 255 if the colour mask were not applied.
    m_Api.Clear(GL_COLOR_BUFFER_BIT, other, true, 0, 1.0f);
    EXPECT_EQ((std::array<uint8_t, 4>{51, 102, 153, 0}), GLTestContext::ReadPixel(m_Api, 0, 0));
    // Starts as all false, so a query that writes nothing fails the check below.
    GLboolean mask[4] = {};
    auto getBooleanv = reinterpret_cast<PFNGLGETBOOLEANVPROC>(GetGLProcAddress("glGetBooleanv"));
    getBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_TRUE(mask[0] && mask[1] && mask[2] && mask[3]);

    m_Api.DeleteFramebuffer(target, {0, m_Context.Native()});
    m_Api.gl.glDeleteRenderbuffers(1, &renderbuffer);
    // Checked after the deletes, so an error raised by the cleanup fails the test too.
    EXPECT_TRUE(m_Api.CheckError(nullptr, __FILE__, __LINE__));
}

TEST_F(ApiGLESDrawTest, MultisampledClearResolvesThroughABlit)
{
    // GL may give more samples than were asked for. With a maximum of 4, the request for 4 below
    // can be compared exactly.
    ASSERT_EQ(4, GetGraphicsCaps().gles.maxSamples);
    GLuint msaaBuffer = 0, resolveBuffer = 0;
    FramebufferHandle msaa = MakeTarget(16, 16, 4, msaaBuffer);
    GLint samples = 0;
    // Reads the renderbuffer that MakeTarget left bound, so this has to come before the next
    // MakeTarget.
    m_Api.gl.glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &samples);
    EXPECT_EQ(4, samples);
    const float green[4] = {0, 1, 0, 1};
    // Has to precede the second MakeTarget, which makes the resolve target the draw framebuffer.
    m_Api.Clear(GL_COLOR_BUFFER_BIT, green, false, 0, 1.0f);
    FramebufferHandle resolved = MakeTarget(16, 16, 0, resolveBuffer);

    m_Api.BlitFramebufferWhole(msaa, 3, resolved, 16, 16, 0);
    // The blit leaves the bindings as it found them.
    EXPECT_EQ(resolved, m_Api.GetFramebufferBinding(0));
    // glReadPixels fails on a multisampled framebuffer, so the green is read from the resolved
    // copy. Pixel (15, 15) is the far corner, which a blit of a smaller area would miss.
    m_Api.BindFramebuffer(1, resolved);
    EXPECT_EQ((std::array<uint8_t, 4>{0, 255, 0, 255}), GLTestContext::ReadPixel(m_Api, 15, 15));
    EXPECT_TRUE(m_Api.CheckError(nullptr, __FILE__, __LINE__));

    // Scaling down from multisamples without scaled resolves: resolve at the source size, then scale.
    ASSERT_FALSE(GetGraphicsCaps().gles.hasBlitScaled);
    GLuint smallBuffer = 0;
    FramebufferHandle small = MakeTarget(8, 8, 0, smallBuffer);
    GLCallCounter counter(m_Api);
    m_Api.BlitFramebuffer(msaa, 3, small, resolved, 0, 0, 16, 16, 0, 0, 8, 8, 0);
    // A multisampled source needs equal source and destination rectangles, so 16x16 to 8x8 cannot
    // be one blit. The first call resolves at 16x16 and the second scales to 8x8.
    EXPECT_EQ(2, counter.Count("glBlitFramebuffer"));
    m_Api.BindFramebuffer(1, small);
    EXPECT_EQ((std::array<uint8_t, 4>{0, 255, 0, 255}), GLTestContext::ReadPixel(m_Api, 7, 0));
    EXPECT_TRUE(m_Api.CheckError(nullptr, __FILE__, __LINE__));

    for (FramebufferHandle* fbo : {&msaa, &resolved, &small})
        m_Api.DeleteFramebuffer(*fbo, {0, m_Context.Native()});
    for (GLuint* buffer : {&msaaBuffer, &resolveBuffer, &smallBuffer})
        m_Api.gl.glDeleteRenderbuffers(1, buffer);
}

TEST_F(ApiGLESDrawTest, AttachmentsAndLabelsReadBack)
{
    GLuint renderbuffer = 0;
    FramebufferHandle target = MakeTarget(4, 4, 0, renderbuffer);
    // With the default framebuffer bound for drawing, the attachment query below has to reach a
    // target that is not the current one.
    m_Api.BindFramebuffer(0, {0, m_Context.Native()});
    const FramebufferAttachmentGLES attachment = m_Api.GetFramebufferAttachment(target, GL_COLOR_ATTACHMENT0);
    EXPECT_EQ(GL_RENDERBUFFER, attachment.objectType);
    EXPECT_EQ(static_cast<GLint>(renderbuffer), attachment.objectName);
    // The query must not leave its target bound: the API's own binding and
    // GL_DRAW_FRAMEBUFFER_BINDING both still say 0.
    EXPECT_EQ(0u, m_Api.GetFramebufferBinding(0).name);
    EXPECT_EQ(0, m_Api.GetInteger(GL_DRAW_FRAMEBUFFER_BINDING));

    ASSERT_TRUE(GetGraphicsCaps().gles.hasDebugLabels);
    // GL labels objects that exist, so the buffer gets 16 bytes of storage first, without initial
    // data.
    uint32_t buffer = m_Api.CreateBuffer(kBufferKindArray, 16, nullptr, GL_STATIC_DRAW);
    m_Api.SetObjectLabel(kLabelBuffer, buffer, "Dynamic VBO");
    char label[32] = {};
    int32_t length = 0;
    m_Api.GetObjectLabel(kLabelBuffer, buffer, sizeof(label), &length, label);
    EXPECT_STREQ("Dynamic VBO", label);
    // The length leaves out the terminating null: "Dynamic VBO" has 11 characters, although 32
    // bytes were offered.
    EXPECT_EQ(11, length);
    EXPECT_TRUE(m_Api.CheckError(nullptr, __FILE__, __LINE__));

    m_Api.DeleteBuffer(buffer);
    m_Api.DeleteFramebuffer(target, {0, m_Context.Native()});
    m_Api.gl.glDeleteRenderbuffers(1, &renderbuffer);
}

TEST_F(ApiGLESDrawTest, QuadsAreRefusedUnlessTheProgramTessellates)
{
    GLCallCounter counter(m_Api);
    LogCapture log;
    // The first argument is the topology, 2 being quads. No program is in use, so nothing
    // tessellates them, and each of the three draw paths has to log once and return before it
    // reaches GL.
    m_Api.DrawArrays(2, 0, 4, 1);
    m_Api.DrawElements(2, 0, 6, 0, 1, 2);
    m_Api.DrawArraysIndirect(2, 0, 0);
    EXPECT_EQ(0,
              counter.Count("glDrawArrays") + counter.Count("glDrawElements") + counter.Count("glDrawArraysIndirect"));
    EXPECT_EQ(3, log.Count("quads cannot be drawn"));
}

TEST_F(ApiGLESDrawTest, DrawCallsFollowInstancingAndIndexSize)
{
    GLCallCounter counter(m_Api);
    LogCapture log;
    // The last argument is the instance count: 1 takes the plain entry point and 2 the instanced
    // one, so each counter ends at 1.
    m_Api.DrawArrays(0, 0, 3, 1);
    m_Api.DrawArrays(0, 0, 3, 2);
    EXPECT_EQ(1, counter.Count("glDrawArrays"));
    EXPECT_EQ(1, counter.Count("glDrawArraysInstanced"));

    // Indices from a buffer, never from client memory.
    const uint16_t indices[3] = {0, 1, 2};
    uint32_t indexBuffer = m_Api.CreateBuffer(kBufferKindElementArray, sizeof(indices), indices, GL_STATIC_DRAW);
    m_Api.BindElementArrayBuffer(indexBuffer);
    GetGraphicsCaps().has32BitIndexBuffer = false;
    // The last argument is the index size in bytes. A size of 4 with the cap switched off logs the
    // message and sends no draw.
    m_Api.DrawElements(0, 0, 3, 0, 1, 4);
    EXPECT_EQ(1, log.Count("OpenGL: GPU does not support 32 bit mesh index buffers; skipped draw call"));
    EXPECT_EQ(0, counter.Count("glDrawElements"));

    // A base vertex without base-vertex draws is dropped.
    GetGraphicsCaps().gles.hasBaseVertex = false;
    // The base vertex of 5 is ignored rather than the draw being skipped. The count below is 1
    // because the 32-bit draw above never reached GL.
    m_Api.DrawElements(0, 0, 3, 5, 1, 2);
    EXPECT_EQ(1, counter.Count("glDrawElements"));
    EXPECT_EQ(0, counter.Count("glDrawElementsBaseVertex"));

    // Submit(2) flushes and Submit(0) sends neither call, so there is one flush and no finish.
    m_Api.Submit(2);
    m_Api.Submit(0);
    EXPECT_EQ(1, counter.Count("glFlush"));
    EXPECT_EQ(0, counter.Count("glFinish"));
    m_Api.DeleteBuffer(indexBuffer);
    m_Api.gl.glGetError(); // the draws without a program
}

TEST_F(ApiGLESDrawTest, ErrorCheckStopsReportingAfterTenErrors)
{
    // Twelve errors are more than one CheckError call will take. The second differs, so the log
    // shows that each error gets its own text and keeps its place.
    s_PendingErrors.assign(12, GL_INVALID_ENUM);
    s_PendingErrors[1] = GL_OUT_OF_MEMORY;
    // m_Api belongs to this test's fixture object, so the replaced pointer does not reach other
    // tests.
    m_Api.gl.glGetError = &PopPendingError;
    LogCapture log;
    EXPECT_FALSE(m_Api.CheckError("OPENGL NATIVE PLUG-IN ERROR", "Plugin.cpp", 7));
    const std::vector<LogCapture::Entry> entries = log.Entries();
    ASSERT_EQ(11u, entries.size());
    EXPECT_EQ("OPENGL NATIVE PLUG-IN ERROR: GL_INVALID_ENUM: enum argument out of range", entries[0].message);
    EXPECT_EQ("OPENGL NATIVE PLUG-IN ERROR: GL_OUT_OF_MEMORY: Not enough memory left to execute command",
              entries[1].message);
    EXPECT_EQ(kLogTypeAssert, entries[0].type);
    EXPECT_EQ("Plugin.cpp", entries[0].file);
    EXPECT_EQ(7, entries[0].line);
    EXPECT_NE(std::string::npos, log.Console().find("GLES: error count exceeds 10, stop reporting errors\n"));
    // The first call took 11 of the 12 errors before it stopped. The last one stays queued for the
    // next call.
    EXPECT_EQ(1u, s_PendingErrors.size());

    log.Clear();
    // A null prefix drops the leading text and its colon. This call takes the last error and
    // returns false, and the one after it finds the queue empty and returns true.
    EXPECT_FALSE(m_Api.CheckError(nullptr, "", 0));
    ASSERT_EQ(1u, log.Entries().size());
    EXPECT_EQ("GL_INVALID_ENUM: enum argument out of range", log.Entries()[0].message);
    EXPECT_TRUE(m_Api.CheckError(nullptr, "", 0));

    m_Api.gl.glGetError = nullptr;
    // Without a glGetError entry point there is nothing to ask, and the check counts as passed.
    EXPECT_TRUE(m_Api.CheckError(nullptr, "", 0));
}

TEST_F(ApiGLESDrawTest, ShaderThatFailsWithoutLogIsDeleted)
{
    uint32_t shader = m_Api.CreateShader(kShaderStageFragment, "this is not GLSL");
    // Creation gives a handle even for source that does not compile. The failure is noticed in
    // CheckShader.
    ASSERT_NE(0u, shader);
    // Kept so that the second half of the test can query the driver's real answers again.
    auto getShaderiv = m_Api.gl.glGetShaderiv;
    m_Api.gl.glGetShaderiv = &AnswerZero;
    LogCapture log;
    EXPECT_FALSE(m_Api.CheckShader(shader));
    m_Api.gl.glGetShaderiv = getShaderiv;
    EXPECT_EQ(1, log.Count("GLSL compilation failed, no infolog provided"));
    // CheckShader deletes a failed shader and overwrites the caller's handle with 0xFFFFFFFF, so
    // the old name cannot be used by mistake.
    EXPECT_EQ(0xFFFFFFFFu, shader);

    // With the driver's own log, the log is printed instead.
    log.Clear();
    shader = m_Api.CreateShader(kShaderStageFragment, "this is not GLSL");
    EXPECT_FALSE(m_Api.CheckShader(shader));
    EXPECT_EQ(0, log.Count("no infolog"));
    EXPECT_NE(std::string::npos, log.Console().find("error")) << log.Console();
}

TEST_F(ApiGLESDrawTest, ProgramsLinkDrawAndReportLinkErrors)
{
    // One triangle made from the vertex index alone, so no vertex buffer is needed. Indices 0, 1
    // and 2 give (-1, -1), (3, -1) and (-1, 3), which covers the whole -1 to 1 square and so each
    // pixel of the target.
    const char* vertex = "#version 300 es\nvoid main() { gl_Position = vec4(float(gl_VertexID % 2) * 4.0 - 1.0, "
                         "float(gl_VertexID / 2) * 4.0 - 1.0, 0.0, 1.0); }\n";
    const char* fragment = "#version 300 es\nprecision mediump float;\nout vec4 c;\nvoid main() { c = vec4(1.0, 0.0, "
                           "1.0, 1.0); }\n";
    uint32_t vs = m_Api.CreateShader(kShaderStageVertex, vertex);
    uint32_t fs = m_Api.CreateShader(kShaderStageFragment, fragment);
    ASSERT_TRUE(m_Api.CheckShader(vs));
    ASSERT_TRUE(m_Api.CheckShader(fs));
    // The zeros are the stages this program does not have.
    uint32_t program = m_Api.CreateProgram(vs, 0, 0, 0, fs);
    m_Api.LinkProgram(program);
    ASSERT_TRUE(m_Api.CheckProgram(program));

    GLuint renderbuffer = 0;
    FramebufferHandle target = MakeTarget(4, 4, 0, renderbuffer);
    // Matches the 4x4 target, as binding a framebuffer does not change the viewport.
    m_Api.gl.glViewport(0, 0, 4, 4);
    m_Api.SetCullMode(0);
    m_Api.UseProgram(program);
    m_Api.DrawArrays(0, 0, 3, 1);
    m_Api.BindFramebuffer(1, target);
    EXPECT_EQ((std::array<uint8_t, 4>{255, 0, 255, 255}), GLTestContext::ReadPixel(m_Api, 1, 1));
    EXPECT_TRUE(m_Api.CheckError(nullptr, __FILE__, __LINE__));

    // Deleting the bound program unbinds it first.
    m_Api.DeleteProgram(program);
    EXPECT_EQ(0xFFFFFFFFu, program);
    // GL keeps a deleted program alive while it is current, so 0 here shows that it was unbound as
    // well.
    EXPECT_EQ(0, m_Api.GetInteger(GL_CURRENT_PROGRAM));

    // A program whose stages do not fit posts the driver's link log.
    const char* mismatched =
        "#version 300 es\nprecision mediump float;\nin vec4 never;\nout vec4 c;\nvoid main() { c = "
        "never; }\n";
    uint32_t fs2 = m_Api.CreateShader(kShaderStageFragment, mismatched);
    // The fragment shader is valid by itself. Its input has no matching vertex output, which GL
    // notices only at link time.
    ASSERT_TRUE(m_Api.CheckShader(fs2));
    uint32_t broken = m_Api.CreateProgram(vs, 0, 0, 0, fs2);
    m_Api.LinkProgram(broken);
    LogCapture log;
    // A failed link treats the handle as a failed compile does: the program is gone and the
    // variable holds 0xFFFFFFFF.
    EXPECT_FALSE(m_Api.CheckProgram(broken));
    EXPECT_EQ(1, log.Count("-------- GLSL link error: "));
    EXPECT_EQ(0xFFFFFFFFu, broken);

    m_Api.DeleteShader(vs);
    m_Api.DeleteShader(fs);
    m_Api.DeleteShader(fs2);
    m_Api.DeleteFramebuffer(target, {0, m_Context.Native()});
    m_Api.gl.glDeleteRenderbuffers(1, &renderbuffer);
}
