// The baked texture on Mesa: an evaluation's curves and gradient, uploaded through the OpenGL ES device, read back
// from the GL texture as floats hold the curves' samples and the gradient's 128 colours at half precision.

#include "Modules/VFX/Public/VFXTextureGenerator.h"
#include "Modules/VFX/Tests/VFXExpressionTestSupport.h"
#include "Modules/VFX/Tests/VFXTestSupport.h"
#include "Runtime/GfxDevice/opengles/TextureIdMapGLES.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Tests/Support/GLESTestDevice.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
namespace vfxbakegles
{
using namespace vfxtest;

class VFXTextureGeneratorGLESTest : public VisualEffectAssetTest
{
protected:
    // Every texel of the GL texture behind the engine texture, RGBA floats, rows from the first.
    std::vector<float> ReadBack(GLESTestDevice& gles, const Texture2D& texture, int32_t height)
    {
        GLESTexture* gl = gles.Device().GetTextures().Get(texture.GetTextureID());
        EXPECT_NE(nullptr, gl);
        std::vector<float> texels(size_t(128) * size_t(height) * 4, -1.0f);
        if (gl == nullptr)
            return texels;
        GLESEntryPoints& api = gles.Device().GetApi().gl;
        GLint previous = 0;
        api.glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
        GLuint fbo = 0;
        api.glGenFramebuffers(1, &fbo);
        api.glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
        api.glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, gl->texture, 0);
        EXPECT_EQ(GLenum(GL_FRAMEBUFFER_COMPLETE), api.glCheckFramebufferStatus(GL_READ_FRAMEBUFFER));
        api.glReadPixels(0, 0, 128, height, GL_RGBA, GL_FLOAT, texels.data());
        EXPECT_EQ(GLenum(GL_NO_ERROR), api.glGetError());
        api.glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(previous));
        api.glDeleteFramebuffers(1, &fbo);
        return texels;
    }
};

TEST_F(VFXTextureGeneratorGLESTest, TheUploadedTextureHoldsTheCurvesAndTheGradientAtHalfPrecision)
{
    GLESTestDevice gles(8, 8);
    ASSERT_TRUE(gles.IsValid());
    m_Objects.push_back(CreateObjectFromCode<Texture2D>());
    Texture2D& texture = *static_cast<Texture2D*>(m_Objects.back());
    // Three curves (one row) and one gradient: two rows.
    VFXTextureGenerator::InitTexture(3, 1, texture);
    ASSERT_EQ(2, texture.GetDataHeight());

    AnimationCurve rising;
    rising.AddKey(Keyframe(0.0f, -2.0f));
    rising.AddKey(Keyframe(4.0f, 3.0f));
    AnimationCurve falling;
    falling.AddKey(Keyframe(1.0f, 1.0f));
    falling.AddKey(Keyframe(2.0f, 0.0f));
    falling.SetPreInfinity(kCurveRepeat);
    Gradient gradient;
    const GradientColorKey keys[3] = {
        {ColorRGBAf(1, 0, 0, 1), 0.0f}, {ColorRGBAf(0, 1, 0, 1), 0.5f}, {ColorRGBAf(0, 0, 1, 1), 1.0f}};
    gradient.SetColorKeys(keys, 3);
    const GradientAlphaKey alphas[2] = {{1.0f, 0.0f}, {0.25f, 1.0f}};
    gradient.SetAlphaKeys(alphas, 2);

    VFXTextureGenerator generator(3, 1);
    generator.AddCurve(0, rising);
    generator.AddCurve(2, falling);
    EXPECT_EQ(0.75f, generator.AddGradient(0, gradient));
    generator.Apply(texture);

    const std::vector<float> texels = ReadBack(gles, texture, 2);
    for (int i = 0; i < 128; ++i)
    {
        const float* curves = &texels[size_t(i) * 4];
        const float* colors = &texels[(128 + size_t(i)) * 4];
        EXPECT_EQ(AtHalf(rising.Evaluate((float(i) + 0.5f) * 4.0f / 128.0f)), curves[0]) << i;
        EXPECT_EQ(0.0f, curves[1]) << i;
        EXPECT_EQ(AtHalf(falling.Evaluate(1.0f + float(i) / 127.0f)), curves[2]) << i;
        const ColorRGBAf expected = gradient.Evaluate(float(i) / 127.0f);
        EXPECT_EQ(AtHalf(expected.r), colors[0]) << i;
        EXPECT_EQ(AtHalf(expected.g), colors[1]) << i;
        EXPECT_EQ(AtHalf(expected.b), colors[2]) << i;
        EXPECT_EQ(AtHalf(expected.a), colors[3]) << i;
    }
    // Neither end of the gradient was lost on the way.
    EXPECT_EQ(1.0f, texels[128 * 4 + 0]);
    EXPECT_EQ(1.0f, texels[(128 + 127) * 4 + 2]);
    DestroyObjectHighLevel(&texture);
    m_Objects.pop_back();
}
} // namespace vfxbakegles
} // namespace
