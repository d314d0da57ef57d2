/*
 * Runs the device state cache against a live GL context and checks which GL state and how many GL
 * calls come out of it. Tests obtain shared state objects from the Create methods, hand them to
 * the Apply methods, then read GL back or count calls. The cache compares each request with what
 * it believes is current, so the fixture and some tests call Reset with the context's record to
 * give it a known starting point. Capabilities live in one global object that the cache consults,
 * and tests set the fields they depend on.
 */
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Tests/Support/GLCallCounter.h"
#include "Tests/Support/GLTestContext.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
class DeviceStateGLESTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Context.IsValid());
        LogCapture quiet;
        m_Api.Init(kContextLevelES32);
        m_State.reset(new DeviceStateGLES(m_Api));
        m_State->Reset(m_Context.Record());
    }
    // The cache goes first, while the call table and the context it was built on still exist.
    void TearDown() override { m_State.reset(); }

    // Gives colour and alpha the same factors and operation on every target, so two descriptions
    // differ only in the three arguments.
    static GfxBlendState BlendOf(uint8_t src, uint8_t dst, uint8_t op)
    {
        GfxBlendState b;
        std::memset(&b, 0, sizeof(b));
        for (GfxBlendTargetState& t : b.targets)
            t = GfxBlendTargetState{0xF, src, dst, src, dst, op, op};
        return b;
    }

    GLTestContext m_Context;
    ApiGLES m_Api;
    std::unique_ptr<DeviceStateGLES> m_State;
};
} // namespace

TEST_F(DeviceStateGLESTest, EqualDescriptionsShareOneObject)
{
    // The pointers themselves are compared: equal descriptions must yield one object, and a change
    // in the operation alone must yield another.
    EXPECT_EQ(m_State->CreateBlendState(BlendOf(5, 10, 0)), m_State->CreateBlendState(BlendOf(5, 10, 0)));
    EXPECT_NE(m_State->CreateBlendState(BlendOf(5, 10, 0)), m_State->CreateBlendState(BlendOf(5, 10, 1)));
    EXPECT_EQ(m_State->CreateDepthState({1, 4}), m_State->CreateDepthState({1, 4}));
    // Padding bytes differ, fields agree.
    GfxRasterState a, b;
    std::memset(&a, 0x00, sizeof(a));
    // The two fill patterns survive only in bytes no field covers, because every field is assigned
    // below. A lookup that hashed or compared raw bytes would make two objects here.
    std::memset(&b, 0xAB, sizeof(b));
    a.cullMode = b.cullMode = 1;
    a.depthBias = b.depthBias = 3;
    a.slopeScaledDepthBias = b.slopeScaledDepthBias = 0.5f;
    a.depthClip = b.depthClip = 1;
    EXPECT_EQ(m_State->CreateRasterState(a), m_State->CreateRasterState(b));
    EXPECT_EQ(uint32_t(GL_LEQUAL), m_State->CreateDepthState({1, 4})->glFunc);
}

TEST_F(DeviceStateGLESTest, IdentityBlendDisablesBlending)
{
    const DeviceBlendStateGLES* alpha = m_State->CreateBlendState(BlendOf(5, 10, 0));
    // Source times one plus destination times zero is the source itself, so blending can stay off.
    const DeviceBlendStateGLES* identity = m_State->CreateBlendState(BlendOf(1, 0, 0));
    EXPECT_TRUE(alpha->blendingEnabled);
    EXPECT_FALSE(identity->blendingEnabled);
    // Blending is switched on first, so the identity state has something to switch off.
    m_State->ApplyBlendState(alpha, 1);
    EXPECT_EQ(GL_TRUE, m_Api.gl.glIsEnabled(GL_BLEND));
    GLint src = 0;
    m_Api.gl.glGetIntegerv(GL_BLEND_SRC_RGB, &src);
    EXPECT_EQ(GL_SRC_ALPHA, src);
    GLCallCounter calls(m_Api);
    m_State->ApplyBlendState(identity, 1);
    EXPECT_EQ(GL_FALSE, m_Api.gl.glIsEnabled(GL_BLEND));
    // Factors and equations have no effect while blending is off, so neither is sent.
    EXPECT_EQ(0, calls.Count("glBlendFuncSeparate") + calls.Count("glBlendEquationSeparate"));
    EXPECT_TRUE(m_Api.CheckError(nullptr, __FILE__, __LINE__));
}

TEST_F(DeviceStateGLESTest, EquationsTheDriverLacksAreNotSet)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    struct Case
    {
        uint8_t op;
        bool minMax;
        int equationCalls;
    };
    // Operation 3 needs min/max support and operation 1 does not; 5 and 20 send no equation even
    // with that support.
    const Case cases[] = {{3, false, 0}, {3, true, 1}, {1, false, 1}, {5, true, 0}, {20, true, 0}};
    for (const Case& c : cases)
    {
        caps.hasBlendMinMax = c.minMax;
        // Starts each case from the recorded state, so an equation set by the case before cannot
        // hide a call.
        m_State->Reset(m_Context.Record());
        GLCallCounter calls(m_Api);
        m_State->ApplyBlendState(m_State->CreateBlendState(BlendOf(5, 10, c.op)), 1);
        EXPECT_EQ(c.equationCalls, calls.Count("glBlendEquationSeparate") + calls.Count("glBlendEquation"))
            << int(c.op);
        EXPECT_TRUE(m_Api.CheckError(nullptr, __FILE__, __LINE__)) << int(c.op);
    }
}

TEST_F(DeviceStateGLESTest, GlobalDepthBiasAndForcedCullAdjustTheRasterState)
{
    GfxRasterState desc;
    std::memset(&desc, 0, sizeof(desc));
    desc.cullMode = 2;
    desc.depthBias = 1;
    desc.slopeScaledDepthBias = 0.25f;
    desc.depthClip = 1;
    // The bias 1 + 1.5 = 2.5 is kept as 2, and the slope 0.25 + 2 gives 2.25. The object passed in
    // is only the base: CurrentRaster holds the adjusted one.
    m_State->ApplyRasterState(m_State->CreateRasterState(desc), 1.5f, 2.0f, -1);
    const GfxRasterState& applied = m_State->CurrentRaster()->sourceState;
    EXPECT_EQ(2, applied.depthBias);
    EXPECT_FLOAT_EQ(2.25f, applied.slopeScaledDepthBias);
    // Queries the call layer never makes.
    const auto getFloatv = reinterpret_cast<PFNGLGETFLOATVPROC>(GetGLProcAddress("glGetFloatv"));
    ASSERT_NE(nullptr, getFloatv);
    GLfloat units = 0, factor = 0;
    getFloatv(GL_POLYGON_OFFSET_UNITS, &units);
    getFloatv(GL_POLYGON_OFFSET_FACTOR, &factor);
    EXPECT_FLOAT_EQ(2.0f, units);
    EXPECT_FLOAT_EQ(2.25f, factor);
    EXPECT_EQ(GL_TRUE, m_Api.gl.glIsEnabled(GL_POLYGON_OFFSET_FILL));

    // A last argument of 0 overrides the description's cull mode 2, whereas the -1 above forces
    // nothing.
    m_State->ApplyRasterState(m_State->CreateRasterState(desc), 0.0f, 0.0f, 0);
    EXPECT_EQ(0u, m_State->CurrentRaster()->sourceState.cullMode);
    EXPECT_EQ(GL_FALSE, m_Api.gl.glIsEnabled(GL_CULL_FACE));
}

TEST_F(DeviceStateGLESTest, TextureUnitsBindOnceAndSamplersByKey)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    uint32_t texture = m_Api.GenTexture();
    {
        GLCallCounter calls(m_Api);
        m_State->SetTexture(3, texture, GL_TEXTURE_2D, 5);
        m_State->SetTexture(3, texture, GL_TEXTURE_2D, 5);
        EXPECT_EQ(1, calls.Count("glBindTexture"));
    }
    GLint sampler = 0;
    // GL reports the sampler of the active unit, so this reads unit 3 only because SetTexture left
    // it active.
    m_Api.gl.glGetIntegerv(GL_SAMPLER_BINDING, &sampler);
    EXPECT_NE(0, sampler);
    const auto getSamplerParameteriv =
        reinterpret_cast<PFNGLGETSAMPLERPARAMETERIVPROC>(GetGLProcAddress("glGetSamplerParameteriv"));
    ASSERT_NE(nullptr, getSamplerParameteriv);
    GLint magFilter = 0;
    getSamplerParameteriv(GLuint(sampler), GL_TEXTURE_MAG_FILTER, &magFilter);
    EXPECT_EQ(GL_LINEAR, magFilter); // key 5: filter 1, wrap U 1

    // No sampler object stays bound for this key; with binding 0, GL uses the texture's own
    // parameters.
    m_State->SetTexture(3, texture, GL_TEXTURE_2D, 600);
    m_Api.gl.glGetIntegerv(GL_SAMPLER_BINDING, &sampler);
    EXPECT_EQ(0, sampler);

    caps.maxTexUnits = 16;
    LogCapture log;
    GLCallCounter calls(m_Api);
    m_State->SetTexture(40, texture, GL_TEXTURE_2D, -1);
    EXPECT_EQ(1, log.Count("OpenGL Error: Invalid texture unit!"));
    EXPECT_EQ(0, calls.Total());
    // GL may hand a deleted name out again, so the cache drops it before the deletion; otherwise a
    // new texture with that name could pass for one already bound.
    m_State->ForgetTexture(texture);
    m_Api.DeleteTexture(texture);
}
