/*
 * Checks on a GL context that the call layer's cache saves redundant calls without drifting from
 * what GL holds. The tests drive ApiGLES and then consult two witnesses: the call counter, which
 * tells whether a call got through, and GL queries or pixel reads, which tell what state resulted.
 * The fixture builds context, layer and counter anew for each test. Tests that depend on a valid
 * cache call Reset first, and many clear the counter again between phases so that an expected
 * count covers just the step under test. Calls made directly through m_Api.gl go round the cache,
 * which is how tests put GL into a state the cache does not know.
 */
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Tests/Support/GLCallCounter.h"
#include "Tests/Support/GLTestContext.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// An ES 3.2 call layer on a fresh context, its calls counted.
class ApiGLESCacheTest : public testing::Test
{
protected:
    // The context has to be valid before Init can use it. The counter is attached after Init, so
    // that Init's own GL calls are in no count. The cache is not yet valid at this point; that
    // takes a ResetState.
    void SetUp() override
    {
        ASSERT_TRUE(m_Context.IsValid());
        LogCapture quiet;
        m_Api.Init(kContextLevelES32);
        m_Counter = std::make_unique<GLCallCounter>(m_Api);
    }
    // ResetState issues GL calls itself, so the counter is cleared after it.
    void Reset()
    {
        m_Api.ResetState(m_Context.Record());
        m_Counter->Reset();
    }
    int Calls(const char* name) const { return m_Counter->Count(name); }

    // Members are destroyed in reverse order: the counter goes before the layer it was built on,
    // and the layer before its context.
    GLTestContext m_Context;
    ApiGLES m_Api;
    std::unique_ptr<GLCallCounter> m_Counter;
};
} // namespace

TEST_F(ApiGLESCacheTest, BindTextureIsSkippedOnlyOnceTheCacheIsValid)
{
    GLuint texture = 0;
    m_Api.gl.glGenTextures(1, &texture);
    m_Api.BindTexture(0, texture, GL_TEXTURE_2D);
    m_Api.BindTexture(0, texture, GL_TEXTURE_2D);
    // With no reset yet, the repeated bind goes through to GL as well, hence two calls.
    EXPECT_EQ(2, Calls("glBindTexture"));

    Reset();
    m_Api.BindTexture(0, texture, GL_TEXTURE_2D);
    m_Api.BindTexture(0, texture, GL_TEXTURE_2D);
    // The target is not compared: the unit already holds the name.
    m_Api.BindTexture(0, texture, GL_TEXTURE_CUBE_MAP);
    // One call for three binds. Unit 0 is already active after the reset, so glActiveTexture is
    // not needed; the bind on unit 3 below adds one call of each kind.
    EXPECT_EQ(1, Calls("glBindTexture"));
    EXPECT_EQ(0, Calls("glActiveTexture"));
    m_Api.BindTexture(3, texture, GL_TEXTURE_2D);
    EXPECT_EQ(2, Calls("glBindTexture"));
    EXPECT_EQ(1, Calls("glActiveTexture"));

    // Unbinding touches the units that hold the name and comes back to the active one.
    m_Api.SetActiveTextureUnit(5);
    m_Counter->Reset();
    m_Api.UnbindTexture(texture);
    // The name sits on units 0 and 3, which makes two binds. The active unit was 5, and it must be
    // 5 again afterwards although other units were visited.
    EXPECT_EQ(2, Calls("glBindTexture"));
    EXPECT_EQ(5, m_Api.GetInteger(GL_ACTIVE_TEXTURE) - GL_TEXTURE0);
    m_Api.gl.glDeleteTextures(1, &texture);
}

TEST_F(ApiGLESCacheTest, ResetStatePutsGLIntoItsKnownState)
{
    // Moves scissor and active unit off the values checked below, so that those checks cannot pass
    // on GL's initial state. Culling, depth function, front face and unpack alignment need no such
    // step, because the expected values differ from GL's defaults.
    m_Api.gl.glEnable(GL_SCISSOR_TEST);
    m_Api.gl.glDepthMask(GL_TRUE);
    m_Api.gl.glActiveTexture(GL_TEXTURE7);
    Reset();
    EXPECT_TRUE(m_Api.IsCacheValid());
    EXPECT_FALSE(m_Api.gl.glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_TRUE(m_Api.gl.glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(m_Api.gl.glIsEnabled(GL_CULL_FACE));
    EXPECT_EQ(GL_ALWAYS, m_Api.GetInteger(GL_DEPTH_FUNC));
    EXPECT_EQ(GL_FALSE, m_Api.GetInteger(GL_DEPTH_WRITEMASK));
    EXPECT_EQ(GL_CW, m_Api.GetInteger(GL_FRONT_FACE));
    EXPECT_EQ(GL_TEXTURE0, m_Api.GetInteger(GL_ACTIVE_TEXTURE));
    EXPECT_EQ(1, m_Api.GetInteger(GL_UNPACK_ALIGNMENT));
    EXPECT_EQ(0, m_Api.GetInteger(GL_CURRENT_PROGRAM));
}

TEST_F(ApiGLESCacheTest, EnableAndDisableCallGLOnlyForChanges)
{
    Reset();
    m_Api.Enable(kCapBlend);
    m_Api.Enable(kCapBlend);
    m_Api.Disable(kCapScissorTest); // already off after the reset
    EXPECT_EQ(1, Calls("glEnable"));
    EXPECT_EQ(0, Calls("glDisable"));
    EXPECT_TRUE(m_Api.gl.glIsEnabled(GL_BLEND));
    m_Api.SetCullMode(2); // the reset's mode
    // The one glDisable counted below comes from here: mode 0 switches culling off, while the
    // scissor test and mode 2 matched the cache and made no call.
    m_Api.SetCullMode(0);
    EXPECT_EQ(1, Calls("glDisable"));
    EXPECT_FALSE(m_Api.gl.glIsEnabled(GL_CULL_FACE));
}

TEST_F(ApiGLESCacheTest, DefaultFramebufferBindingIsSkippedEvenBeforeTheReset)
{
    // The cache starts with name 0 for both bindings; contexts are not compared for name 0.
    m_Api.BindFramebuffer(0, {0, m_Context.Native()});
    // 12345 is a made-up context value; it does no harm because the name is 0.
    m_Api.BindFramebuffer(1, {0, 12345});
    EXPECT_EQ(0, Calls("glBindFramebuffer"));

    Reset();
    const FramebufferHandle fbo = m_Api.GenFramebuffer();
    m_Api.BindFramebuffer(0, fbo);
    m_Api.BindFramebuffer(0, fbo);
    EXPECT_EQ(1, Calls("glBindFramebuffer"));
    EXPECT_EQ(static_cast<GLint>(fbo.name), m_Api.GetInteger(GL_DRAW_FRAMEBUFFER_BINDING));
    // Draw and read have separate bindings here.
    EXPECT_EQ(0, m_Api.GetInteger(GL_READ_FRAMEBUFFER_BINDING));
    // DeleteFramebuffer overwrites its first argument with the unset handle, so a copy is passed.
    // The fallback given is the deleted framebuffer itself, and the binding must then end at name
    // 0 in GL and in the cache.
    FramebufferHandle deleted = fbo;
    m_Api.DeleteFramebuffer(deleted, fbo);
    EXPECT_EQ(kUnsetFramebufferHandle, deleted);
    EXPECT_EQ(0, m_Api.GetInteger(GL_DRAW_FRAMEBUFFER_BINDING));
    EXPECT_EQ(0u, m_Api.GetFramebufferBinding(0).name);
}

TEST_F(ApiGLESCacheTest, FramebufferOfAnotherContextIsNeverPassedToGL)
{
    Reset();
    const FramebufferHandle own = m_Api.GenFramebuffer();
    m_Api.BindFramebuffer(0, own);
    m_Counter->Reset();

    const NativeContextGLES other = m_Context.Native() + 64;
    // Same name, different context: a comparison by name alone would take this for the framebuffer
    // already bound, and the warning and the recorded handle checked below would be missing.
    FramebufferHandle foreign = {own.name, other};
    LogCapture log;
    m_Api.BindFramebuffer(0, foreign);
    // GL keeps its binding (it would have made a new object of this context); the cache records the handle.
    EXPECT_EQ(0, Calls("glBindFramebuffer"));
    EXPECT_EQ(1, log.Count("of another context"));
    EXPECT_EQ(foreign, m_Api.GetFramebufferBinding(0));
    EXPECT_EQ(static_cast<GLint>(own.name), m_Api.GetInteger(GL_DRAW_FRAMEBUFFER_BINDING));

    // Deleting it rebinds the fallback and leaves the other context's object alone.
    m_Api.DeleteFramebuffer(foreign, {0, m_Context.Native()});
    EXPECT_EQ(0, Calls("glDeleteFramebuffers"));
    EXPECT_EQ(kUnsetFramebufferHandle, foreign);
    auto isFramebuffer = reinterpret_cast<PFNGLISFRAMEBUFFERPROC>(GetGLProcAddress("glIsFramebuffer"));
    // glIsFramebuffer is true only for a name that has been bound at some time, which own was
    // above. It shows that the object sharing the foreign handle's name survived.
    EXPECT_TRUE(isFramebuffer(own.name));
    EXPECT_EQ(GL_NO_ERROR, m_Api.gl.glGetError());
    FramebufferHandle ownCopy = own;
    m_Api.DeleteFramebuffer(ownCopy, {0, m_Context.Native()});
    // The counter has run since before the foreign bind, so this single call is the deletion of
    // own and confirms that the foreign one made none.
    EXPECT_EQ(1, Calls("glDeleteFramebuffers"));
}

// A framebuffer that feeds only the back buffer loses its drawing exactly while the back buffer's is discarded;
// a third target always draws.
TEST_F(ApiGLESCacheTest, TheBackBuffersFeederIsDiscardedOnlyWithTheBackBuffer)
{
    Reset();
    const float black[4] = {0, 0, 0, 1}, red[4] = {1, 0, 0, 1};
    enum { kBack, kFeeder, kOther, kCount };
    FramebufferHandle targets[kCount];
    GLuint colors[kCount] = {};
    m_Api.gl.glGenRenderbuffers(kCount, colors);
    for (int i = 0; i < kCount; ++i)
    {
        targets[i] = m_Api.GenFramebuffer();
        m_Api.BindFramebuffer(0, targets[i]);
        m_Api.gl.glBindRenderbuffer(GL_RENDERBUFFER, colors[i]);
        m_Api.gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 2, 2);
        m_Api.gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colors[i]);
    }
    // Gives 255 when the target draws and 0 when its drawing is dropped. Both clears are dropped
    // on a discarded target, so the 0 relies on the target having been black before the call.
    // Index 0 of BindFramebuffer is the draw binding and index 1 the read binding.
    auto redAfterClear = [&](int i)
    {
        m_Api.BindFramebuffer(0, targets[i]);
        m_Api.Clear(GL_COLOR_BUFFER_BIT, black, false, 0, 1.0f);
        m_Api.Clear(GL_COLOR_BUFFER_BIT, red, false, 0, 1.0f);
        m_Api.BindFramebuffer(1, targets[i]);
        uint8_t pixel[4] = {};
        m_Api.gl.glReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        return int(pixel[0]);
    };
    struct Case
    {
        bool backDiscarded, feederSet;
        int back, feeder, other;
    };
    // Before anything is discarded, the first clear black leaves black where the red one is dropped.
    for (const Case& c : {Case{false, true, 255, 255, 255}, Case{true, false, 0, 255, 255},
                          Case{true, true, 0, 0, 255}, Case{false, false, 255, 255, 255}})
    {
        // Both handles are unset first, since a discard left from the previous case would swallow
        // the black clears. Without those clears a discarded target would still show red from an
        // earlier case.
        m_Api.SetDiscardedFramebuffer(kUnsetFramebufferHandle);
        m_Api.SetBackBufferFeederFramebuffer(kUnsetFramebufferHandle);
        for (int i = 0; i < kCount; ++i)
        {
            m_Api.BindFramebuffer(0, targets[i]);
            m_Api.Clear(GL_COLOR_BUFFER_BIT, black, false, 0, 1.0f);
        }
        m_Api.SetDiscardedFramebuffer(c.backDiscarded ? targets[kBack] : kUnsetFramebufferHandle);
        m_Api.SetBackBufferFeederFramebuffer(c.feederSet ? targets[kFeeder] : kUnsetFramebufferHandle);
        const int expected[kCount] = {c.back, c.feeder, c.other};
        // The feeder comes first and last, so the discard has to follow the bound target both
        // after a drawing target and straight after the back buffer.
        for (int i : {kFeeder, kOther, kBack, kFeeder})
        {
            EXPECT_EQ(expected[i], redAfterClear(i))
                << "target " << i << " back discarded " << c.backDiscarded << " feeder set " << c.feederSet;
            // redAfterClear leaves target i as the draw binding, so the GL flag read here belongs
            // to it. In GL, rasterizer discard drops glClear as well as draws, which is why clears
            // are enough to test it.
            EXPECT_EQ(expected[i] == 0, bool(m_Api.gl.glIsEnabled(GL_RASTERIZER_DISCARD))) << "target " << i;
        }
    }
    // Unset before the deletion, so the layer does not go on holding handles of framebuffers that
    // no longer exist.
    m_Api.SetDiscardedFramebuffer(kUnsetFramebufferHandle);
    m_Api.SetBackBufferFeederFramebuffer(kUnsetFramebufferHandle);
    for (FramebufferHandle& target : targets)
        m_Api.DeleteFramebuffer(target, {0, m_Context.Native()});
    m_Api.gl.glDeleteRenderbuffers(kCount, colors);
}

TEST_F(ApiGLESCacheTest, OnlyTheDiscardedFramebufferLosesWhatIsClearedIntoIt)
{
    Reset();
    // Two 2 x 2 targets, cleared black while nothing is discarded.
    const float black[4] = {0, 0, 0, 1}, red[4] = {1, 0, 0, 1};
    FramebufferHandle targets[2];
    GLuint colors[2] = {};
    m_Api.gl.glGenRenderbuffers(2, colors);
    for (int i = 0; i < 2; ++i)
    {
        targets[i] = m_Api.GenFramebuffer();
        m_Api.BindFramebuffer(0, targets[i]);
        m_Api.gl.glBindRenderbuffer(GL_RENDERBUFFER, colors[i]);
        m_Api.gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 2, 2);
        m_Api.gl.glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colors[i]);
        ASSERT_EQ(GLenum(GL_FRAMEBUFFER_COMPLETE), m_Api.gl.glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER));
        m_Api.Clear(GL_COLOR_BUFFER_BIT, black, false, 0, 1.0f);
    }
    // Changes the read binding alone, so the draw target and its discard stay as the test left
    // them.
    auto redOf = [&](int i)
    {
        m_Api.BindFramebuffer(1, targets[i]);
        uint8_t pixel[4] = {};
        m_Api.gl.glReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        return int(pixel[0]);
    };
    auto clearRed = [&](int i)
    {
        m_Api.BindFramebuffer(0, targets[i]);
        m_Api.Clear(GL_COLOR_BUFFER_BIT, red, false, 0, 1.0f);
    };

    // Set while the other target is bound, then each bound in turn, the discarded one twice around the other.
    m_Api.BindFramebuffer(0, targets[1]);
    m_Api.SetDiscardedFramebuffer(targets[0]);
    // Target 1 is the draw binding, so naming target 0 must not switch the discard on yet; binding
    // target 0 inside clearRed does that.
    EXPECT_FALSE(m_Api.gl.glIsEnabled(GL_RASTERIZER_DISCARD));
    clearRed(0);
    EXPECT_TRUE(m_Api.gl.glIsEnabled(GL_RASTERIZER_DISCARD));
    clearRed(1);
    EXPECT_FALSE(m_Api.gl.glIsEnabled(GL_RASTERIZER_DISCARD));
    m_Api.BindFramebuffer(0, targets[0]);
    EXPECT_TRUE(m_Api.gl.glIsEnabled(GL_RASTERIZER_DISCARD));
    // The read binding changes nothing.
    EXPECT_EQ(0, redOf(0));
    EXPECT_EQ(255, redOf(1));
    EXPECT_TRUE(m_Api.gl.glIsEnabled(GL_RASTERIZER_DISCARD));

    // A state reset leaves GL drawing, whatever it found; unset, the target draws again.
    m_Api.ResetState(m_Context.Record());
    m_Api.SetDiscardedFramebuffer(kUnsetFramebufferHandle);
    // Enabled behind the cache's back: the second reset has to switch it off in GL even though the
    // layer has no discarded framebuffer any more.
    m_Api.gl.glEnable(GL_RASTERIZER_DISCARD);
    m_Api.ResetState(m_Context.Record());
    EXPECT_FALSE(m_Api.gl.glIsEnabled(GL_RASTERIZER_DISCARD));
    clearRed(0);
    EXPECT_EQ(255, redOf(0));
    for (FramebufferHandle& target : targets)
        m_Api.DeleteFramebuffer(target, {0, m_Context.Native()});
    m_Api.gl.glDeleteRenderbuffers(2, colors);
    EXPECT_EQ(GLenum(GL_NO_ERROR), m_Api.gl.glGetError());
}

TEST_F(ApiGLESCacheTest, VertexAttribWithoutStreamGetsAConstant)
{
    Reset();
    GLuint buffer = m_Api.CreateBuffer(kBufferKindArray, 64, nullptr, GL_STATIC_DRAW);
    // Attribute 2 reads three components at a stride of 12 bytes from the buffer, which is the
    // state the next call must recognise as unchanged.
    m_Api.SetVertexAttrib(2, buffer, 0, 3, 12, 0);
    m_Counter->Reset();
    // Same stream again: nothing to do.
    m_Api.SetVertexAttrib(2, buffer, 0, 3, 12, 0);
    EXPECT_EQ(0, m_Counter->Total());

    struct Case
    {
        uint32_t format;
        uint64_t offset;
        float expected[4];
    };
    // Without a buffer, the offset selects a constant and the format can alter it: offset 4 gives
    // four ones for format 2 but {1, 0, 0, -1} for format 0.
    const Case cases[] = {
        {2, 8, {0, 0, 1, 0}},  {2, 4, {1, 1, 1, 1}},  {2, 12, {1, 0, 0, 1}}, {2, 16, {1, 0, 0, 0}},
        {2, 20, {0, 0, 0, 0}}, {0, 4, {1, 0, 0, -1}}, {0, 0, {0, 0, -1, 0}},
    };
    for (const Case& c : cases)
    {
        // Puts the real stream back before each case; otherwise the array would already be
        // disabled after the first one and the expected glDisableVertexAttribArray would not come.
        m_Api.SetVertexAttrib(2, buffer, 0, 3, 12, 0);
        m_Counter->Reset();
        m_Api.SetVertexAttrib(2, 0, c.format, 4, 0, c.offset);
        EXPECT_EQ(1, Calls("glDisableVertexAttribArray"));
        EXPECT_EQ(1, Calls("glVertexAttrib4fv"));
        GLint enabled = 1;
        m_Api.gl.glGetVertexAttribiv(2, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
        EXPECT_EQ(0, enabled);
        // The start values, 1 for enabled and -9 here, differ from each expected result, so a
        // query that writes nothing fails the test.
        GLfloat value[4] = {-9, -9, -9, -9};
        auto getVertexAttribfv = reinterpret_cast<PFNGLGETVERTEXATTRIBFVPROC>(GetGLProcAddress("glGetVertexAttribfv"));
        getVertexAttribfv(2, GL_CURRENT_VERTEX_ATTRIB, value);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(c.expected[i], value[i]) << "format " << c.format << " offset " << c.offset << " [" << i << "]";
    }
    m_Api.DeleteBuffer(buffer);
    // DeleteBuffer overwrites the caller's variable with this value, so a stale name cannot be
    // used by accident.
    EXPECT_EQ(0xFFFFFFFFu, buffer);
}

TEST_F(ApiGLESCacheTest, DeletingABufferUnbindsItWhereverTheCacheHoldsIt)
{
    Reset();
    uint32_t buffer = m_Api.CreateBuffer(kBufferKindArray, 256, nullptr, GL_DYNAMIC_DRAW);
    m_Api.BindUniformBuffer(3, buffer);
    m_Api.BindStorageBuffer(1, buffer);
    m_Counter->Reset();
    m_Api.DeleteBuffer(buffer);
    EXPECT_EQ(0xFFFFFFFFu, buffer);
    EXPECT_EQ(1, Calls("glDeleteBuffers"));
    // One call for uniform point 3 and one for storage point 1.
    EXPECT_EQ(2, Calls("glBindBufferBase"));
    // Binding 0 again is now a cache hit for the uniform point.
    m_Counter->Reset();
    m_Api.BindUniformBuffer(3, 0);
    EXPECT_EQ(0, Calls("glBindBufferBase"));
}

// GL resets the current vertex array's attributes that name a deleted buffer; a buffer made again under the
// same name (a driver may hand it out again, and ES binds an unused name as a new buffer) must be set on them
// again, not taken for the one the cache last set.
TEST_F(ApiGLESCacheTest, AttributesNamingADeletedBufferAreSetAgainForItsNameReused)
{
    Reset();
    uint32_t buffer = m_Api.CreateBuffer(kBufferKindArray, 64, nullptr, GL_STATIC_DRAW);
    // Kept apart because DeleteBuffer overwrites buffer, and the name is needed again below.
    const uint32_t name = buffer;
    uint32_t other = m_Api.CreateBuffer(kBufferKindArray, 64, nullptr, GL_STATIC_DRAW);
    m_Api.SetVertexAttrib(1, buffer, 0, 3, 12, 0);
    m_Api.SetVertexAttrib(2, buffer, 0, 2, 8, 4);
    m_Api.SetVertexAttrib(3, other, 0, 4, 16, 0);
    m_Api.DeleteBuffer(buffer);
    GLint bound = -1;
    m_Api.gl.glGetVertexAttribiv(1, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &bound);
    // Confirms that GL itself has dropped the buffer from the attribute. If it had not, the later
    // check of the binding would prove nothing.
    ASSERT_EQ(0, bound);

    // Makes a buffer under the old name without asking the driver for a new one, so the reuse does
    // not depend on which name it would hand out.
    m_Api.BufferData(name, kBufferKindArray, 64, nullptr, GL_STATIC_DRAW);
    auto isBuffer = reinterpret_cast<PFNGLISBUFFERPROC>(GetGLProcAddress("glIsBuffer"));
    ASSERT_TRUE(isBuffer(name));
    m_Counter->Reset();
    // Same arguments as before the deletion, so a record that had outlived the buffer would match
    // and the call would be skipped. Two pointer calls show that both records were dropped.
    m_Api.SetVertexAttrib(1, name, 0, 3, 12, 0);
    m_Api.SetVertexAttrib(2, name, 0, 2, 8, 4);
    EXPECT_EQ(2, Calls("glVertexAttribPointer"));
    for (int index : {1, 2})
    {
        bound = -1;
        m_Api.gl.glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &bound);
        EXPECT_EQ(static_cast<GLint>(name), bound) << "attribute " << index;
    }
    // A record naming another buffer is kept.
    m_Counter->Reset();
    m_Api.SetVertexAttrib(3, other, 0, 4, 16, 0);
    EXPECT_EQ(0, m_Counter->Total());
    uint32_t again = name;
    m_Api.DeleteBuffer(again);
    m_Api.DeleteBuffer(other);
    EXPECT_EQ(GLenum(GL_NO_ERROR), m_Api.gl.glGetError());
}

TEST_F(ApiGLESCacheTest, StencilStateIsComparedByIdentity)
{
    Reset();
    // The front values 3, 2, 1, 0 and the back values 6, 7, 5, 4 have none in common, so the
    // checks below would notice swapped faces.
    const StencilStateGLES state = {1, 0xF0, 0x0F, 0, 3, 2, 1, 0, 6, 7, 5, 4};
    m_Api.SetStencilState(&state, 9);
    m_Api.SetStencilState(&state, 9);
    // One call per face for the first set; the second, with the same pointer and reference value,
    // makes none.
    EXPECT_EQ(2, Calls("glStencilFuncSeparate"));
    EXPECT_TRUE(m_Api.gl.glIsEnabled(GL_STENCIL_TEST));
    EXPECT_EQ(GL_EQUAL, m_Api.GetInteger(GL_STENCIL_FUNC));
    EXPECT_EQ(0xF0, m_Api.GetInteger(GL_STENCIL_VALUE_MASK));
    EXPECT_EQ(0x0F, m_Api.GetInteger(GL_STENCIL_WRITEMASK));
    EXPECT_EQ(GL_ZERO, m_Api.GetInteger(GL_STENCIL_FAIL));
    EXPECT_EQ(GL_KEEP, m_Api.GetInteger(GL_STENCIL_PASS_DEPTH_FAIL));
    EXPECT_EQ(GL_REPLACE, m_Api.GetInteger(GL_STENCIL_PASS_DEPTH_PASS));
    EXPECT_EQ(GL_NOTEQUAL, m_Api.GetInteger(GL_STENCIL_BACK_FUNC));
    EXPECT_EQ(GL_INVERT, m_Api.GetInteger(GL_STENCIL_BACK_FAIL));
    const StencilStateGLES copy = state;
    m_Api.SetStencilState(&copy, 9);
    // Equal contents at another address count as a new state, which adds two calls. Callers
    // therefore save calls only by passing the same object again.
    EXPECT_EQ(4, Calls("glStencilFuncSeparate"));
}

TEST_F(ApiGLESCacheTest, SetCurrentContextRefusesTheSentinel)
{
    const NativeContextGLES before = m_Api.GetCurrentContext();
    EXPECT_EQ(m_Context.Native(), before);
    // A refusal must also leave the current context as it was. The neighbouring value before + 1,
    // though made up, is accepted and reported back.
    EXPECT_FALSE(m_Api.SetCurrentContext(kNoNativeContext));
    EXPECT_EQ(before, m_Api.GetCurrentContext());
    EXPECT_TRUE(m_Api.SetCurrentContext(before + 1));
    EXPECT_EQ(before + 1, m_Api.GetCurrentContext());
}
