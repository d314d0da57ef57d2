// Baking curves and gradients: the texture's rows and height, the curves' sampling times and shader parameters
// for clamped, wrapped, empty and instant curves, rows shared by four curves, and uploads only when something
// was baked.

#include "Modules/VFX/Public/VFXTextureGenerator.h"
#include "Modules/VFX/Tests/VFXExpressionTestSupport.h"
#include "Modules/VFX/Tests/VFXTestSupport.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
namespace vfxbaketest
{
using namespace vfxtest;

// w carries integer flags in a float's bits. Comparing it as a number would hide them: the bits of
// 5 read as a float are a tiny denormal.
uint32_t WBits(const Vector4f& parameters)
{
    return FloatAsBits(parameters.w);
}

AnimationCurve Keys(float firstTime, float lastTime)
{
    AnimationCurve curve;
    curve.AddKey(Keyframe(firstTime, 0.0f));
    Keyframe last(lastTime, 1.0f);
    last.inSlope = last.outSlope = 0.5f;
    curve.AddKey(last);
    return curve;
}

class VFXTextureGeneratorTest : public VisualEffectAssetTest
{
protected:
    void SetUp() override
    {
        VisualEffectAssetTest::SetUp();
        m_PreviousDevice = GetUncheckedGfxDevice();
        SetGfxDevice(&m_Device);
    }
    void TearDown() override
    {
        // The textures go while the recording device they were made on is still current. Clearing
        // the list then leaves the base class nothing to destroy a second time, and the previous
        // device is back before the engine tear-down runs.
        for (Object* object : m_Objects)
            DestroyObjectHighLevel(object);
        m_Objects.clear();
        SetGfxDevice(m_PreviousDevice);
        VisualEffectAssetTest::TearDown();
    }
    size_t Uploads() const { return m_Device.CountCalls(kGfxOpUploadTexture2D); }
    Texture2D& NewTexture(uint32_t curves, uint32_t gradients)
    {
        m_Objects.push_back(CreateObjectFromCode<Texture2D>());
        Texture2D& texture = *static_cast<Texture2D*>(m_Objects.back());
        VFXTextureGenerator::InitTexture(curves, gradients, texture);
        return texture;
    }
    static std::vector<ColorRGBAf> Row(const Texture2D& texture, int32_t y)
    {
        std::vector<ColorRGBAf> row(128);
        EXPECT_TRUE(texture.GetPixels(0, y, 128, 1, 0, row.data()));
        return row;
    }

    HalfTextureCaps m_Caps;
    RecordingGfxDevice m_Device;
    GfxDevice* m_PreviousDevice = nullptr;
};

TEST_F(VFXTextureGeneratorTest, CurveRowsComeFirstAndTheHeightIsAPowerOfTwo)
{
    // Four curves share a row, one per colour channel, and a gradient takes a row of its own. Five
    // curves need 2 rows and two gradients bring that to 4; 17 curves need 5 rows, which rounds up
    // to 8.
    EXPECT_EQ(2u, VFXTextureGenerator::GetCurveRows(5));
    EXPECT_EQ(4u, VFXTextureGenerator::GetHeight(5, 2));
    EXPECT_EQ(1u, VFXTextureGenerator::GetHeight(0, 1));
    EXPECT_EQ(8u, VFXTextureGenerator::GetHeight(17, 0));

    Texture2D& texture = NewTexture(5, 2);
    EXPECT_EQ(128, texture.GetDataWidth());
    EXPECT_EQ(4, texture.GetDataHeight());
    EXPECT_EQ(17, int32_t(texture.GetTextureFormat()));
    EXPECT_TRUE(texture.IsReadable());
    EXPECT_EQ(0u, Uploads());
    for (const ColorRGBAf& texel : Row(texture, 3))
        EXPECT_EQ(0.0f, texel.r + texel.g + texel.b + texel.a);

    VFXTextureGenerator generator(5, 2);
    Gradient gradient;
    const GradientColorKey keys[2] = {{ColorRGBAf(1, 0, 0, 1), 0.0f}, {ColorRGBAf(0, 0, 1, 1), 1.0f}};
    gradient.SetColorKeys(keys, 2);
    // The returned coordinate is the centre of the row: gradient 1 lies after the 2 curve rows, in
    // row 3 of 4, so (3 + 0.5) / 4 = 0.875. Curve 4 opens row 1, so its z below is 1.5 / 4 =
    // 0.375.
    EXPECT_EQ(0.875f, generator.AddGradient(1, gradient));
    const AnimationCurve curve = Keys(0.0f, 1.0f);
    const Vector4f parameters = generator.AddCurve(4, curve);
    EXPECT_EQ(0.375f, parameters.z);
    EXPECT_EQ(0u, WBits(parameters));
    generator.Apply(texture);
    EXPECT_EQ(1u, Uploads());
    const std::vector<ColorRGBAf> curveRow = Row(texture, 1), gradientRow = Row(texture, 3);
    for (int i = 0; i < 128; ++i)
    {
        EXPECT_EQ(AtHalf(curve.Evaluate((float(i) + 0.5f) / 128.0f)), curveRow[i].r) << i;
        EXPECT_EQ(0.0f, curveRow[i].g);
        // Gradients are sampled from end to end, texel 0 at 0 and texel 127 at 1, unlike the texel
        // centres of the clamped curve above.
        const ColorRGBAf expected = gradient.Evaluate(float(i) / 127.0f);
        EXPECT_EQ(AtHalf(expected.r), gradientRow[i].r) << i;
        EXPECT_EQ(AtHalf(expected.b), gradientRow[i].b) << i;
        EXPECT_EQ(1.0f, gradientRow[i].a);
    }

    VFXTextureGenerator single(0, 1);
    EXPECT_EQ(0.5f, single.AddGradient(0, gradient));
}

TEST_F(VFXTextureGeneratorTest, ClampedCurvesSampleTexelCentresAndWrappedOnesBothEnds)
{
    Texture2D& texture = NewTexture(2, 0);
    AnimationCurve clamped = Keys(1.0f, 3.0f);
    AnimationCurve repeated = clamped;
    repeated.SetPostInfinity(kCurveRepeat);
    VFXTextureGenerator generator(2, 0);
    const Vector4f a = generator.AddCurve(0, clamped);
    const Vector4f b = generator.AddCurve(1, repeated);
    // x and y map a time to 0..1 across the keys, as time * x + y. With keys at 1 and 3, x is 1 /
    // 2 and y is -1 / 2, so time 1 gives 0 and time 3 gives 1. z is the centre of the single row.
    EXPECT_EQ(0.5f, a.x);
    EXPECT_EQ(-0.5f, a.y);
    EXPECT_EQ(0.5f, a.z);
    EXPECT_EQ(0u, WBits(a));
    EXPECT_EQ(0.5f, b.x);
    // Curve 1 sits in the second channel and repeats after its last key, which together set bits 0
    // and 2; curve 0 has neither and gives 0.
    EXPECT_EQ(1u | (1u << 2), WBits(b));
    generator.Apply(texture);
    const std::vector<ColorRGBAf> row = Row(texture, 0);
    for (int i = 0; i < 128; ++i)
    {
        // Texel 0 of the clamped curve is at time 1.0078 and texel 127 at 2.9922; the repeated
        // curve has them at 1 and 3, the key times themselves.
        EXPECT_EQ(AtHalf(clamped.Evaluate(1.0f + (float(i) + 0.5f) * 2.0f / 128.0f)), row[i].r) << i;
        EXPECT_EQ(AtHalf(repeated.Evaluate(1.0f + float(i) * 2.0f / 127.0f)), row[i].g) << i;
    }
}

TEST_F(VFXTextureGeneratorTest, CurveRangesOfEmptyAndInstantCurves)
{
    const VFXTextureGenerator::CurveRange empty = VFXTextureGenerator::GetCurveRange(AnimationCurve());
    EXPECT_EQ(0.0f, empty.start);
    EXPECT_EQ(1.0f, empty.duration);
    EXPECT_EQ(0u, empty.wrapFlags);
    // The wrap flag comes from the curve's mode and is reported even when there are no keys.
    AnimationCurve pingPong;
    pingPong.SetPreInfinity(kCurvePingPong);
    EXPECT_EQ(VFXTextureGenerator::kPreWrapFlag, VFXTextureGenerator::GetCurveRange(pingPong).wrapFlags);

    // Both keys at time 2: the shader reads the first sample, which holds the value there.
    AnimationCurve instant;
    instant.AddKey(Keyframe(2.0f, 4.0f));
    Keyframe second(2.0f, 4.0f);
    // Pushed into the key list directly and not through AddKey, so that two keys share time 2 and
    // the duration is 0.
    instant.GetKeys().push_back(second);
    Texture2D& texture = NewTexture(1, 0);
    VFXTextureGenerator generator(1, 0);
    const Vector4f parameters = generator.AddCurve(0, instant);
    // Scale and offset are 0 rather than a division by the zero duration, so whatever the time,
    // the coordinate is 0.
    EXPECT_EQ(0.0f, parameters.x);
    EXPECT_EQ(0.0f, parameters.y);
    generator.Apply(texture);
    EXPECT_EQ(4.0f, Row(texture, 0)[0].r);
}

TEST_F(VFXTextureGeneratorTest, CurvesSharingARowKeepTheOtherChannels)
{
    Texture2D& texture = NewTexture(4, 0);
    std::vector<ColorRGBAf> before(128, ColorRGBAf(9.0f, 9.0f, 0.25f, 0.75f));
    // The row is filled beforehand: the 9s must be replaced, while 0.25 and 0.75, both exact at
    // half precision, must survive although the bake writes to the same row.
    texture.SetPixels(0, 0, 128, 1, 128, before.data());
    VFXTextureGenerator generator(4, 0);
    AnimationCurve low = Keys(0.0f, 1.0f), high = Keys(0.0f, 2.0f);
    generator.AddCurve(0, low);
    generator.AddCurve(1, high);
    generator.Apply(texture);
    const std::vector<ColorRGBAf> row = Row(texture, 0);
    for (int i = 0; i < 128; ++i)
    {
        EXPECT_EQ(AtHalf(low.Evaluate((float(i) + 0.5f) / 128.0f)), row[i].r) << i;
        EXPECT_EQ(AtHalf(high.Evaluate((float(i) + 0.5f) * 2.0f / 128.0f)), row[i].g) << i;
        EXPECT_EQ(0.25f, row[i].b);
        EXPECT_EQ(0.75f, row[i].a);
    }
}

TEST_F(VFXTextureGeneratorTest, NothingQueuedUploadsNothingAndAFailedInitLeavesTheTexture)
{
    Texture2D& texture = NewTexture(1, 1);
    VFXTextureGenerator generator(1, 1);
    generator.Apply(texture);
    EXPECT_EQ(0u, Uploads());
    generator.AddGradient(0, Gradient());
    generator.Apply(texture);
    // The first Apply after the gradient emptied the queue, so this one uploads nothing and the
    // total stays at 1.
    generator.Apply(texture);
    EXPECT_EQ(1u, Uploads());

    LogCapture log;
    // About a million rows make the initialization fail. NewTexture still records the object, so
    // TearDown destroys it like the others.
    Texture2D& tooTall = NewTexture(0, 1u << 20);
    EXPECT_EQ(1, log.Count("Failed to initialize texture"));
    EXPECT_NE(128, tooTall.GetDataWidth());
}
} // namespace vfxbaketest
} // namespace
