/*
 * Checks how colour gradients are evaluated and how they are read back from stored data. The
 * evaluation tests fill gradients with colour keys, send one time and one random value through the
 * four-lane evaluator and compare packed colours. The transfer tests write a hand-made older
 * layout or a real gradient, read the bytes into another object and look at what the reader
 * converted, repaired or limited.
 */
#include <gtest/gtest.h>

#include "Modules/ParticleSystem/Modules/ParticleSystemKernels.h"
#include "Modules/ParticleSystem/Tests/ParticleTestSupport.h"

using namespace particletest;

namespace
{
// Red lands in the lowest byte and alpha in the highest, so (128, 0, 128, 255) becomes 0xFF800080.
// Each channel is widened before its shift because 255 << 24 does not fit a signed int.
uint32_t Packed(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24;
}

// Colour keys at the given times; the alpha keys stay the default opaque pair.
void SetColorKeys(Gradient& gradient, std::initializer_list<std::pair<ColorRGBAf, uint16_t>> keys, int mode)
{
    int i = 0;
    for (const auto& key : keys)
    {
        // A slot of m_Keys holds a colour and an alpha together, so the alpha already there is
        // carried over and the alpha passed in is ignored. Callers must pass no more than eight
        // keys.
        gradient.m_Keys[i] = ColorRGBAf(key.first.r, key.first.g, key.first.b, gradient.m_Keys[i].a);
        gradient.m_ColorTimes[i++] = key.second;
    }
    gradient.m_NumColorKeys = static_cast<uint8_t>(i);
    gradient.m_Mode = mode;
}

// Gives the four lanes the same time and random value, so their results must agree. Lanes 0 and 2
// are compared, and lane 0 is returned as the result.
uint32_t EvalGradient4(const MinMaxGradient& gradient, float t, float r)
{
    const float times[4] = {t, t, t, t}, randoms[4] = {r, r, r, r};
    uint32_t out[4];
    EvaluateMinMaxGradient4(gradient, times, randoms, out);
    EXPECT_EQ(out[0], out[2]);
    return out[0];
}

const ColorRGBAf kRed(1, 0, 0, 1), kGreen(0, 1, 0, 1), kBlue(0, 0, 1, 1), kBlack(0, 0, 0, 1);
} // namespace

TEST(MinMaxGradient, GradientModes)
{
    MinMaxGradient gradient(kMemParticles);
    gradient.Reset(MinMaxGradientMode::SingleGradient);
    SetColorKeys(gradient.GetMaxGradient(), {{kRed, 0}, {kBlue, 65535}}, Gradient::kModeBlend);
    const float half[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    ColorRGBAf colors[4];
    gradient.GetMaxGradient().Evaluate4(half, colors);
    EXPECT_FLOAT_EQ(0.5f, colors[0].r);
    EXPECT_FLOAT_EQ(0.0f, colors[0].g);
    EXPECT_FLOAT_EQ(0.5f, colors[0].b);
    EXPECT_FLOAT_EQ(1.0f, colors[0].a);
    // Halfway from red to blue both channels are 0.5, and 0.5 x 255 = 127.5 packs as 128. The
    // random value 0.9 has no influence on a single gradient.
    EXPECT_EQ(Packed(128, 0, 128, 255), EvalGradient4(gradient, 0.5f, 0.9f));

    // In fixed mode a time takes the colour of the key that ends its interval: 0.3 x 65535 is
    // about 19660, between the keys at 0 and 32768, and gives green. Time 0 lies on the first key
    // and gives red.
    SetColorKeys(gradient.GetMaxGradient(), {{kRed, 0}, {kGreen, 32768}, {kBlue, 65535}}, Gradient::kModeFixed);
    EXPECT_EQ(Packed(0, 255, 0, 255), EvalGradient4(gradient, 0.3f, 0.0f));
    EXPECT_EQ(Packed(255, 0, 0, 255), EvalGradient4(gradient, 0.0f, 0.0f));

    // A random time ignores the particle's age.
    gradient.SetMode(MinMaxGradientMode::RandomFromGradient);
    // The random value 0.3 now serves as the time, so ages 0.9 and 0.1 give the same green that
    // time 0.3 gave above. SetMode has kept the keys.
    EXPECT_EQ(EvalGradient4(gradient, 0.9f, 0.3f), EvalGradient4(gradient, 0.1f, 0.3f));
    EXPECT_EQ(Packed(0, 255, 0, 255), EvalGradient4(gradient, 0.9f, 0.3f));
}

TEST(MinMaxGradient, PairsBlendAndTheGradientPairStopsShort)
{
    MinMaxGradient gradient(kMemParticles);
    gradient.Reset(MinMaxGradientMode::GradientPair);
    SetColorKeys(gradient.GetMinGradient(), {{kBlack, 0}, {kBlack, 65535}}, Gradient::kModeBlend);
    SetColorKeys(gradient.GetMaxGradient(), {{ColorRGBAf(1, 1, 1, 1), 0}, {ColorRGBAf(1, 1, 1, 1), 65535}},
                 Gradient::kModeBlend);
    // A random value of 0 selects the min gradient exactly. The value on the next line leaves
    // white at 254, one step short of the max gradient, while alpha is 255 on both sides and stays
    // 255.
    EXPECT_EQ(Packed(0, 0, 0, 255), EvalGradient4(gradient, 0.4f, 0.0f));
    EXPECT_EQ(Packed(254, 254, 254, 255), EvalGradient4(gradient, 0.4f, RandomBitsToFloat01(0x7FFFFFu)));

    gradient.Reset(MinMaxGradientMode::ColorPair);
    gradient.minColor = ColorRGBAf(0.2f, 0.4f, 0.6f, 0.8f);
    gradient.maxColor = kBlue;
    EXPECT_EQ(PackColor(gradient.minColor), EvalGradient4(gradient, 0.5f, 0.0f));
    // Changing to a single colour leaves both colours in place and uses maxColor alone, whatever
    // the random value.
    gradient.SetMode(MinMaxGradientMode::SingleColor);
    EXPECT_EQ(Packed(0, 0, 255, 255), EvalGradient4(gradient, 0.5f, 0.7f));
}

namespace
{
// Older colour settings: version 1 packs each colour into one word.
struct StoredVersion1Gradient
{
    uint16_t mode = MinMaxGradientMode::ColorPair;
    ColorRGBA32 maxColor = ColorRGBA32(0, 51, 255, 255);
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(mode, "minMaxState");
        // The mode takes two bytes, so the stream is padded before the colour. Only maxColor
        // follows, which leaves the reader to supply minColor.
        transfer.Align();
        transfer.Transfer(maxColor, "maxColor");
    }
};

// A gradient stored with one colour key.
struct StoredOneKeyGradient
{
    Gradient gradient;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        uint16_t mode = MinMaxGradientMode::SingleGradient;
        ColorRGBAf color(1, 1, 1, 1);
        transfer.SetVersion(2);
        transfer.Transfer(mode, "minMaxState");
        transfer.Align();
        transfer.Transfer(color, "minColor");
        transfer.Transfer(color, "maxColor");
        // The min gradient is left out; a reader that goes by position then needs extra bytes,
        // which the test below appends.
        transfer.Transfer(gradient, "maxGradient");
    }
};
} // namespace

TEST(MinMaxGradientTransfer, OlderDataAndRepairedKeyCounts)
{
    StoredVersion1Gradient old;
    MinMaxGradient gradient(kMemParticles);
    // Black differs from the white expected after the read, so the check shows that minColor was
    // replaced. The stored green of 51 comes back as 51 / 255 = 0.2.
    gradient.minColor = kBlack;
    ReadStored(old, gradient, "MinMaxGradient");
    EXPECT_EQ(MinMaxGradientMode::ColorPair, gradient.minMaxState);
    EXPECT_EQ(ColorRGBAf(1, 1, 1, 1), gradient.minColor);
    EXPECT_FLOAT_EQ(0.2f, gradient.maxColor.g);

    StoredOneKeyGradient oneKey;
    SetColorKeys(oneKey.gradient, {{kGreen, 1000}}, Gradient::kModeBlend);
    MinMaxGradient read(kMemParticles);
    ReadStored(oneKey, read, "MinMaxGradient");
    const Gradient& repaired = read.GetMaxGradient();
    // The single key at time 1000 is spread over the whole range: two keys with the same green, at
    // 0 and 65535. The assertion stops the test before the keys are looked at if the count is
    // wrong.
    ASSERT_EQ(2, repaired.m_NumColorKeys);
    EXPECT_EQ(0, repaired.m_ColorTimes[0]);
    EXPECT_EQ(65535, repaired.m_ColorTimes[1]);
    EXPECT_EQ(kGreen.g, repaired.m_Keys[1].g);

    // Counts beyond the eight keys come back as eight, through the fast read as well.
    oneKey.gradient.m_NumColorKeys = 200;
    oneKey.gradient.m_NumAlphaKeys = 9;
    MinMaxGradient fast(kMemParticles);
    fast.Reset(MinMaxGradientMode::SingleGradient);
    std::vector<uint8_t> bytes = transfertest::WriteFast(oneKey);
    // Room for the min gradient, which the layout lacks: eight colours, sixteen times, mode, counts, padding.
    bytes.resize(bytes.size() + 8 * 16 + 16 * 2 + 4 + 4);
    transfertest::ReadFast(fast, bytes);
    EXPECT_EQ(8, fast.GetMaxGradient().m_NumColorKeys);
    EXPECT_EQ(8, fast.GetMaxGradient().m_NumAlphaKeys);
}

TEST(MinMaxGradientTransfer, RoundTripKeepsEveryMode)
{
    for (uint16_t mode = 0; mode <= 4; ++mode)
    {
        MinMaxGradient gradient(kMemParticles);
        gradient.Reset(mode);
        gradient.minColor = ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f);
        // Only the pair mode evaluates the min gradient, so it gets keys of its own there. Times
        // 0.3 and 0.8 fall on either side of its last key, at 40000 / 65535 = 0.61.
        if (mode == MinMaxGradientMode::GradientPair)
            SetColorKeys(gradient.GetMinGradient(), {{kRed, 0}, {kBlue, 40000}}, Gradient::kModeFixed);
        const std::vector<uint8_t> bytes = transfertest::WriteFast(gradient);
        MinMaxGradient fast(kMemParticles), tolerant(kMemParticles);
        transfertest::ReadFast(fast, bytes);
        transfertest::ReadTolerant(tolerant, "MinMaxGradient", bytes,
                                   transfertest::BuildTree(gradient, "MinMaxGradient"));
        for (MinMaxGradient* read : {&fast, &tolerant})
        {
            EXPECT_EQ(mode, read->minMaxState);
            // minColor must survive in the modes that do not use it too.
            EXPECT_EQ(gradient.minColor, read->minColor);
            for (float t : {0.0f, 0.3f, 0.8f})
                EXPECT_EQ(gradient.EvaluatePacked(t, 0.6f), read->EvaluatePacked(t, 0.6f)) << mode << " " << t;
        }
    }
}
