/*
 * Stores colour and alpha keys in shared slots, evaluates them at given times and flattens them
 * into a table of packed colours. The setters quantise times, sort each kind on its own and then
 * repair the count, so evaluation can rely on ascending times and at least two keys. Single,
 * packed and table evaluation all go through Evaluate4, which keeps their results consistent.
 * Colour key i and alpha key i share a slot but are otherwise unrelated, so code that moves one
 * kind must leave the other in place.
 */
#include "Runtime/Math/Gradient.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace
{
constexpr float kInverseTimeScale = 1.0f / 65535.0f;

uint16_t QuantiseTime(float time)
{
    return static_cast<uint16_t>(Clamp01(time) * 65535.0f + 0.5f);
}

// Adjacent-exchange sort that swaps only on a strictly greater time, so equal times keep their input
// order; whatever belongs to a time moves with it through swapKeys.
template <typename Time, typename SwapKeys> void SortByTime(Time* times, int count, SwapKeys swapKeys)
{
    // After an exchange the index steps back to carry the smaller time further down, and it never
    // drops below 1. Times 3, 1, 2 become 1, 3, 2 and then 1, 2, 3. The cost grows with the square
    // of the count, which is at most 16 here.
    for (int i = 1; i < count;)
    {
        if (times[i - 1] > times[i])
        {
            std::swap(times[i - 1], times[i]);
            swapKeys(i - 1, i);
            if (i > 1)
                --i;
        }
        else
            ++i;
    }
}

// One kind of key (colour channels or alpha) evaluated at one time.
template <typename GetValue> float EvaluateKind(float t, const uint16_t* times, int count, bool fixed, GetValue value)
{
    const float first = times[0], last = times[count - 1];
    // Works in the 16-bit units of the stored times. Limiting T to the first and last key makes
    // times outside them take the end key's value.
    const float T = std::min(std::max(t * 65535.0f, first), last);
    if (fixed)
    {
        // In fixed mode a key's value covers the stretch that ends at its time, inclusive. With
        // keys at 0 and 65535, t = 0.5 already gives key 1.
        int k = 0;
        while (k < count - 1 && !(times[k] >= T))
            ++k;
        return value(k);
    }
    // Finds the segment end: the first key from 1 on whose time is not before T. On a shared time
    // the earlier key ends the search.
    int k = 1;
    while (k < count - 1 && !(T <= times[k]))
        ++k;
    // Two keys may share one time after quantising; the floor keeps the division finite, and f is
    // then 0.
    const float width = std::max(float(times[k]) - float(times[k - 1]), 1e-6f);
    const float f = std::min((T - times[k - 1]) / width, 1.0f);
    return value(k - 1) + (value(k) - value(k - 1)) * f;
}
} // namespace

Gradient::Gradient()
{
    for (int i = 0; i < kMaxKeys; ++i)
    {
        m_Keys[i] = i < 2 ? ColorRGBAf(1, 1, 1, 1) : ColorRGBAf(0, 0, 0, 0);
        m_ColorTimes[i] = m_AlphaTimes[i] = 0;
    }
    m_ColorTimes[1] = m_AlphaTimes[1] = 65535;
    m_NumColorKeys = m_NumAlphaKeys = 2;
    m_Mode = kModeBlend;
}

void Gradient::SetColorKeys(const GradientColorKey* keys, unsigned count)
{
    const int n = static_cast<int>(std::min(count, unsigned(kMaxKeys)));
    for (int i = 0; i < n; ++i)
    {
        // Alpha is left alone because it belongs to alpha key i, which may have another time.
        m_Keys[i].r = keys[i].color.r;
        m_Keys[i].g = keys[i].color.g;
        m_Keys[i].b = keys[i].color.b;
        m_ColorTimes[i] = QuantiseTime(keys[i].time);
    }
    m_NumColorKeys = static_cast<uint8_t>(n);
    // Sorting exchanges r, g and b only; swapping whole slots would reorder the alpha keys too.
    SortByTime(m_ColorTimes, n,
               [this](int a, int b)
               {
                   std::swap(m_Keys[a].r, m_Keys[b].r);
                   std::swap(m_Keys[a].g, m_Keys[b].g);
                   std::swap(m_Keys[a].b, m_Keys[b].b);
               });
    ValidateColorKeys();
}

void Gradient::SetAlphaKeys(const GradientAlphaKey* keys, unsigned count)
{
    const int n = static_cast<int>(std::min(count, unsigned(kMaxKeys)));
    for (int i = 0; i < n; ++i)
    {
        m_Keys[i].a = keys[i].alpha;
        m_AlphaTimes[i] = QuantiseTime(keys[i].time);
    }
    m_NumAlphaKeys = static_cast<uint8_t>(n);
    SortByTime(m_AlphaTimes, n, [this](int a, int b) { std::swap(m_Keys[a].a, m_Keys[b].a); });
    ValidateAlphaKeys();
}

void Gradient::ValidateColorKeys()
{
    // Loaded counts are not trusted: the key arrays hold eight.
    if (m_NumColorKeys > kMaxKeys)
        m_NumColorKeys = kMaxKeys;
    if (m_NumColorKeys >= 2)
        return;
    // A lone key thus loses its own time and gives one constant value over the whole range.
    m_NumColorKeys = 2;
    m_Keys[1].r = m_Keys[0].r;
    m_Keys[1].g = m_Keys[0].g;
    m_Keys[1].b = m_Keys[0].b;
    m_ColorTimes[0] = 0;
    m_ColorTimes[1] = 65535;
}

void Gradient::ValidateAlphaKeys()
{
    if (m_NumAlphaKeys > kMaxKeys)
        m_NumAlphaKeys = kMaxKeys;
    if (m_NumAlphaKeys >= 2)
        return;
    m_NumAlphaKeys = 2;
    m_Keys[1].a = m_Keys[0].a;
    m_AlphaTimes[0] = 0;
    m_AlphaTimes[1] = 65535;
}

void Gradient::Evaluate4(const float t[4], ColorRGBAf out[4]) const
{
    // Any mode value other than kModeBlend evaluates as steps.
    const bool fixed = m_Mode != kModeBlend;
    // Counts above eight can only come from unvalidated data; never read past the slots.
    const int colorCount = std::min<int>(m_NumColorKeys, kMaxKeys);
    const int alphaCount = std::min<int>(m_NumAlphaKeys, kMaxKeys);
    for (int lane = 0; lane < 4; ++lane)
    {
        ColorRGBAf& c = out[lane];
        if (colorCount < 2)
            c.r = c.g = c.b = 1.0f;
        else
        {
            // EvaluateKind returns one float, so the key search runs again for each channel.
            for (int ch = 0; ch < 3; ++ch)
                c[ch] =
                    EvaluateKind(t[lane], m_ColorTimes, colorCount, fixed, [this, ch](int k) { return m_Keys[k][ch]; });
        }
        c.a = alphaCount < 2
                  ? 1.0f
                  : EvaluateKind(t[lane], m_AlphaTimes, alphaCount, fixed, [this](int k) { return m_Keys[k].a; });
    }
}

ColorRGBAf Gradient::Evaluate(float t) const
{
    const float times[4] = {t, t, t, t};
    ColorRGBAf out[4];
    Evaluate4(times, out);
    return out[0];
}

void Gradient::EvaluatePacked4(const float t[4], ColorRGBA32 out[4]) const
{
    ColorRGBAf colors[4];
    Evaluate4(t, colors);
    for (int i = 0; i < 4; ++i)
        out[i] = colors[i].ToRGBA32();
}

bool Gradient::operator==(const Gradient& other) const
{
    // Equal counts are required first, so the loops below can use this gradient's counts for both.
    if (m_Mode != other.m_Mode || m_NumColorKeys != other.m_NumColorKeys || m_NumAlphaKeys != other.m_NumAlphaKeys)
        return false;
    const int colorCount = std::min<int>(m_NumColorKeys, kMaxKeys);
    const int alphaCount = std::min<int>(m_NumAlphaKeys, kMaxKeys);
    // Keys compare bytewise, channel group by channel group: the colour channels of the colour keys and
    // the alpha of the alpha keys. Slots beyond the counts hold no key and do not take part.
    for (int i = 0; i < colorCount; ++i)
    {
        // Comparing bytes means 0 and -0 differ, while NaNs with the same bits are equal.
        if (m_ColorTimes[i] != other.m_ColorTimes[i] ||
            std::memcmp(&m_Keys[i].r, &other.m_Keys[i].r, 3 * sizeof(float)))
            return false;
    }
    for (int i = 0; i < alphaCount; ++i)
    {
        if (m_AlphaTimes[i] != other.m_AlphaTimes[i] || std::memcmp(&m_Keys[i].a, &other.m_Keys[i].a, sizeof(float)))
            return false;
    }
    return true;
}

// Collects the key times of both kinds, merges equal ones, sorts them and samples the gradient at
// each, so that a reader needs only one list of times.
void BuildSampledGradient(const Gradient& gradient, SampledGradient& out)
{
    const int colorCount = std::min<int>(gradient.m_NumColorKeys, Gradient::kMaxKeys);
    const int alphaCount = std::min<int>(gradient.m_NumAlphaKeys, Gradient::kMaxKeys);

    // The two scalings differ in the last bit for some times, so equal colour and alpha times do not
    // always merge below.
    float* times = out.times;
    int n = 0;
    for (int i = 0; i < colorCount; ++i)
        times[n++] = float(gradient.m_ColorTimes[i]) * kInverseTimeScale;
    for (int i = 0; i < alphaCount; ++i)
        times[n++] = float(gradient.m_AlphaTimes[i]) / 65535.0f;

    // Each duplicate is overwritten by the last entry, which breaks the order, so sorting has to
    // come later. Times 0, 1, 0, 1 shrink to 0, 1.
    for (int i = 0; i < n; ++i)
    {
        for (int j = i + 1; j < n;)
        {
            if (times[j] == times[i])
                times[j] = times[--n];
            else
                ++j;
        }
    }

    // Moves each sample one time unit earlier. A key at 0 lands just below 0, where evaluation
    // still returns the first key.
    if (gradient.m_Mode == Gradient::kModeFixed)
    {
        for (int i = 0; i < n; ++i)
            times[i] -= kInverseTimeScale;
    }

    SortByTime(times, n, [](int, int) {});

    // The table ends at time 1 in every case. The default gradient gives 0, 1, 1 and a count of 3;
    // a full table has its last time replaced instead.
    if (n < 16)
        times[n++] = 1.0f;
    else
        times[15] = 1.0f;
    // Evaluation runs in groups of four, so the times are filled up to a multiple of four: 3
    // becomes 4, and 16 stays 16.
    const int padded = (n + 3) & ~3;
    for (int i = n; i < padded; ++i)
        times[i] = 1.0f;

    for (int i = 0; i < padded; i += 4)
        gradient.EvaluatePacked4(times + i, out.colors + i);

    // The filler entries are not counted. Width i belongs to the segment that ends at entry i, so
    // entry 0 has none, and the floor covers a repeated time 1.
    out.count = n;
    out.reciprocalWidths[0] = 0.0f;
    for (int i = 1; i < n; ++i)
        out.reciprocalWidths[i] = 1.0f / std::max(times[i] - times[i - 1], 1e-6f);
}
