/*
 * Resizes images row by row: a vertical 16.16 position picks the source rows, and a row function
 * chosen by format steps a horizontal 16.16 position along them. BlitScaleInteger scales in a
 * working format, converting source rows before scaling or scaled rows after it where the formats
 * differ. BlitScaleFloat converts a whole image instead when only one side is floating-point.
 * GetBlitScaleAxis supplies start and step for both axes, and the row functions rely on its ranges
 * to stay inside the source. The weight in BlitRow is a 16-bit fraction for integer rows but the
 * bits of a float for floating-point rows.
 */
#include "Runtime/Graphics/BlitOperations/BlitterScaleBilinear.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/BlitOperations/PixelLayout.h"
#include "Runtime/Graphics/BlitOperations/SharedExponent.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Math/Half.h"
#include "Runtime/Utilities/LogAssert.h"

#include <emmintrin.h>

#include <cstring>
#include <utility>

namespace
{
namespace blitter_scale
{
// The byte at the lowest address lands in the low bits, the order in which the layout shifts
// count. Three-byte pixels are gathered byte by byte, so the last pixel of a row is not read as
// four bytes. The copies allow any alignment of p.
template <uint32_t Bytes> inline uint32_t LoadPixel(const uint8_t* p)
{
    if constexpr (Bytes == 4)
    {
        uint32_t w;
        std::memcpy(&w, p, 4);
        return w;
    }
    else if constexpr (Bytes == 2)
    {
        uint16_t w;
        std::memcpy(&w, p, 2);
        return w;
    }
    else
    {
        uint32_t w = 0;
        for (uint32_t b = 0; b < Bytes; ++b)
            w |= uint32_t(p[b]) << (8 * b);
        return w;
    }
}

// Writes exactly Bytes bytes, so the next pixel stays untouched; bits of w above the pixel are
// dropped.
template <uint32_t Bytes> inline void StorePixel(uint8_t* p, uint32_t w)
{
    if constexpr (Bytes == 4)
        std::memcpy(p, &w, 4);
    else if constexpr (Bytes == 2)
    {
        const uint16_t h = uint16_t(w);
        std::memcpy(p, &h, 2);
    }
    else
        for (uint32_t b = 0; b < Bytes; ++b)
            p[b] = uint8_t(w >> (8 * b));
}

// The neighbour to the right, kept inside the row: only the last destination pixel ever reaches the edge
// while sizes fit the 16.16 positions, so every pixel may take the same test.
inline uint32_t RightNeighbour(uint32_t x, uint64_t sourceWidth)
{
    return x + 1 < sourceWidth ? x + 1 : x;
}

// Copies whole pixels without an edge test: with start = step / 2, as GetBlitScaleAxis gives it
// for mode 1, the last position stays below srcWidth * 65536. Four pixels to two have step 131072
// and start 65536, so pixels 1 and 3 are copied.
template <uint32_t Bytes> void PointRow(const BlitRow& row)
{
    const uint8_t* src = row.src;
    uint8_t* dst = row.dst;
    uint32_t p = row.start;
    for (uint64_t n = 0; n < row.count; ++n, dst += Bytes, p += row.step)
        std::memcpy(dst, src + uint64_t(p >> 16) * Bytes, Bytes);
}

// One channel of the layout: the masked field at its shift, interpolated with K-bit weights, the upper row
// weighted W - fy and the lower fy; every shift truncates.
template <uint32_t K, uint32_t Shift, uint32_t Bits>
inline uint32_t BilinearChannel(uint32_t a, uint32_t b, uint32_t c, uint32_t e, uint32_t fx, uint32_t fy)
{
    // The weights sum to W, not W - 1, so equal neighbours come back unchanged. With K = 8, a =
    // 10, b = 20 and fx = 128 give (10 * 128 + 20 * 128) >> 8 = 15.
    constexpr uint32_t W = 1u << K;
    // A 32-bit field is handled apart because shifting by the full word width is undefined.
    constexpr uint32_t kMask = Bits >= 32 ? ~0u : (1u << Bits) - 1u;
    a = (a >> Shift) & kMask;
    b = (b >> Shift) & kMask;
    c = (c >> Shift) & kMask;
    e = (e >> Shift) & kMask;
    // 16-bit channels with 16-bit weights reach 65535 * 65536 = 4294901760, which still fits 32
    // bits; one more bit in either would overflow.
    const uint32_t h0 = (a * (W - fx) + b * fx) >> K;
    const uint32_t h1 = (c * (W - fx) + e * fx) >> K;
    return ((h0 * (W - fy) + h1 * fy) >> K) << Shift;
}

template <uint32_t Format, uint32_t K> void BilinearRow(const BlitRow& row)
{
    // The layout is a compile-time constant, so each format gets its own loop with fixed shifts,
    // and absent channels drop out.
    constexpr PixelLayout L = LayoutOfTextureFormat(Format);
    constexpr uint32_t Bytes = L.bytesPerPixel;
    const uint8_t* upper = row.src;
    const uint8_t* lower = row.src2;
    uint8_t* dst = row.dst;
    // Keeps the top K bits of the fraction: 0x8000 becomes 128 for K = 8 and 16 for K = 5.
    const uint32_t fy = (row.weight & 0xFFFFu) >> (16 - K);
    uint32_t p = row.start;
    for (uint64_t n = 0; n < row.count; ++n, dst += Bytes, p += row.step)
    {
        const uint32_t x = p >> 16;
        const uint32_t x1 = RightNeighbour(x, row.srcWidth);
        const uint32_t fx = (p & 0xFFFFu) >> (16 - K);
        const uint32_t a = LoadPixel<Bytes>(upper + uint64_t(x) * Bytes);
        const uint32_t b = LoadPixel<Bytes>(upper + uint64_t(x1) * Bytes);
        const uint32_t c = LoadPixel<Bytes>(lower + uint64_t(x) * Bytes);
        const uint32_t e = LoadPixel<Bytes>(lower + uint64_t(x1) * Bytes);
        // Channels can be merged by OR because their fields do not overlap; bits outside them come
        // out zero.
        uint32_t out = 0;
        if constexpr (L.alphaBits != 0)
            out |= BilinearChannel<K, L.alphaShift, L.alphaBits>(a, b, c, e, fx, fy);
        if constexpr (L.redBits != 0)
            out |= BilinearChannel<K, L.redShift, L.redBits>(a, b, c, e, fx, fy);
        if constexpr (L.greenBits != 0)
            out |= BilinearChannel<K, L.greenShift, L.greenBits>(a, b, c, e, fx, fy);
        if constexpr (L.blueBits != 0)
            out |= BilinearChannel<K, L.blueShift, L.blueBits>(a, b, c, e, fx, fy);
        StorePixel<Bytes>(dst, out);
    }
}

// The four-byte layouts (5, 14, 4, 1000) interpolate each byte alike: two destination pixels at a time in
// 16-bit lanes, with the scalar row's weights and truncations (every sum stays below 65536); an odd last pixel
// takes the scalar row.
inline __m128i LoadTwoPixels(const uint8_t* row, uint32_t first, uint32_t second)
{
    // The two pixels are loaded separately because a step may place them anywhere in the row. The
    // first fills the four low lanes, the second the four high ones.
    int32_t a, b;
    std::memcpy(&a, row + uint64_t(first) * 4, 4);
    std::memcpy(&b, row + uint64_t(second) * 4, 4);
    return _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(a), _mm_cvtsi32_si128(b)), _mm_setzero_si128());
}

inline __m128i Interpolate(__m128i a, __m128i b, __m128i wa, __m128i wb)
{
    // The low halves of the products suffice, since weights summing to 256 keep the sum at or
    // below 255 * 256 = 65280. The shift must be logical: such a sum has the top bit set and would
    // count as negative in an arithmetic one.
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(a, wa), _mm_mullo_epi16(b, wb)), 8);
}

void BilinearRowFourBytes(const BlitRow& row)
{
    const uint8_t* upper = row.src;
    const uint8_t* lower = row.src2;
    uint8_t* dst = row.dst;
    const int16_t fy = int16_t((row.weight & 0xFFFFu) >> 8);
    const __m128i upperWeight = _mm_set1_epi16(int16_t(256 - fy)), lowerWeight = _mm_set1_epi16(fy);
    const __m128i whole = _mm_set1_epi16(256);
    uint32_t p = row.start;
    uint64_t n = 0;
    for (; n + 2 <= row.count; n += 2, dst += 8)
    {
        const uint32_t q = p + row.step;
        const uint32_t x0 = p >> 16, x1 = q >> 16;
        const uint32_t r0 = RightNeighbour(x0, row.srcWidth), r1 = RightNeighbour(x1, row.srcWidth);
        const int16_t f0 = int16_t((p & 0xFFFFu) >> 8), f1 = int16_t((q & 0xFFFFu) >> 8);
        // Arguments run from the highest lane down, so f0 lands in the low lanes, beside the first
        // pixel.
        const __m128i right = _mm_set_epi16(f1, f1, f1, f1, f0, f0, f0, f0);
        const __m128i left = _mm_sub_epi16(whole, right);
        const __m128i h0 = Interpolate(LoadTwoPixels(upper, x0, x1), LoadTwoPixels(upper, r0, r1), left, right);
        const __m128i h1 = Interpolate(LoadTwoPixels(lower, x0, x1), LoadTwoPixels(lower, r0, r1), left, right);
        const __m128i v = Interpolate(h0, h1, upperWeight, lowerWeight);
        // Lanes are at most 255 here, so packing never saturates. The store writes just the eight
        // bytes of the two pixels and needs no margin.
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst), _mm_packus_epi16(v, v));
        p = q + row.step;
    }
    if (n < row.count)
    {
        // src and src2 stay as they are because p counts from the start of the row; only dst has
        // to move. Format 5 can stand for all four formats, since each channel is a whole byte and
        // is treated alike.
        BlitRow last = row;
        last.dst = dst;
        last.start = p;
        last.count = row.count - n;
        BilinearRow<5, 8>(last);
    }
}

// Interpolates along each row first, then between the rows: a = 0, b = 4, c = 8, e = 12 with fx =
// 0.25 and fy = 0.5 give 1 and 9, then 5.
inline float Lerp2D(float a, float b, float c, float e, float fx, float fy)
{
    return (1.0f - fy) * ((1.0f - fx) * a + fx * b) + fy * ((1.0f - fx) * c + fx * e);
}

inline float ReadComponent(const uint8_t* p, uint32_t i, bool half)
{
    // Halves are widened, so both storage kinds share the float arithmetic; i counts components,
    // not bytes.
    if (half)
    {
        uint16_t h;
        std::memcpy(&h, p + 2 * i, 2);
        return HalfToFloat(h);
    }
    float f;
    std::memcpy(&f, p + 4 * i, 4);
    return f;
}

template <uint32_t Components, bool Half> void FloatBilinearRow(const BlitRow& row)
{
    constexpr uint32_t Bytes = Components * (Half ? 2 : 4);
    // The weight must hold the bits of a float, as FloatAsBits makes them; the integer fraction
    // used by BilinearRow would read as a value next to zero.
    float fy;
    std::memcpy(&fy, &row.weight, 4);
    uint8_t* dst = row.dst;
    uint32_t p = row.start;
    for (uint64_t n = 0; n < row.count; ++n, dst += Bytes, p += row.step)
    {
        const uint32_t x = p >> 16;
        const uint32_t x1 = RightNeighbour(x, row.srcWidth);
        // A 16-bit fraction is exact in a float: 0x4000 gives 0.25.
        const float fx = float(p & 0xFFFFu) / 65536.0f;
        const uint8_t* a = row.src + uint64_t(x) * Bytes;
        const uint8_t* b = row.src + uint64_t(x1) * Bytes;
        const uint8_t* c = row.src2 + uint64_t(x) * Bytes;
        const uint8_t* e = row.src2 + uint64_t(x1) * Bytes;
        for (uint32_t i = 0; i < Components; ++i)
        {
            const float v = Lerp2D(ReadComponent(a, i, Half), ReadComponent(b, i, Half), ReadComponent(c, i, Half),
                                   ReadComponent(e, i, Half), fx, fy);
            if constexpr (Half)
            {
                // Narrowed once, after both interpolation steps have run in float.
                const uint16_t h = FloatToHalf(v);
                std::memcpy(dst + 2 * i, &h, 2);
            }
            else
                std::memcpy(dst + 4 * i, &v, 4);
        }
    }
}

// Shared-exponent pixels: unpacked to three floats, interpolated, packed again.
void SharedExponentBilinearRow(const BlitRow& row)
{
    float fy;
    std::memcpy(&fy, &row.weight, 4);
    uint8_t* dst = row.dst;
    uint32_t p = row.start;
    for (uint64_t n = 0; n < row.count; ++n, dst += 4, p += row.step)
    {
        const uint32_t x = p >> 16;
        const uint32_t x1 = RightNeighbour(x, row.srcWidth);
        const float fx = float(p & 0xFFFFu) / 65536.0f;
        // Each packed pixel carries its own exponent, so the stored fields of neighbours cannot be
        // mixed directly. Only the first three entries of each array are used.
        float a[4], b[4], c[4], e[4];
        UnpackRGB9E5(LoadPixel<4>(row.src + uint64_t(x) * 4), a);
        UnpackRGB9E5(LoadPixel<4>(row.src + uint64_t(x1) * 4), b);
        UnpackRGB9E5(LoadPixel<4>(row.src2 + uint64_t(x) * 4), c);
        UnpackRGB9E5(LoadPixel<4>(row.src2 + uint64_t(x1) * 4), e);
        float out[3];
        for (int i = 0; i < 3; ++i)
            out[i] = Lerp2D(a[i], b[i], c[i], e[i], fx, fy);
        StorePixel<4>(dst, PackRGB9E5(out[0], out[1], out[2]));
    }
}

// A row buffer of the scaling path, with room past the end for a vector converter's margin.
struct ScaleRowBuffer
{
    uint8_t* data = nullptr;
    // A request for 0 bytes still allocates 16, so BlitScaleInteger can declare buffers that its
    // case leaves idle.
    explicit ScaleRowBuffer(uint64_t bytes) { data = static_cast<uint8_t*>(ZORVA_MALLOC(kMemImage, bytes + 16)); }
    ~ScaleRowBuffer() { ZORVA_FREE(kMemImage, data); }
    // The destructor frees data, so a copy would free it twice.
    ScaleRowBuffer(const ScaleRowBuffer&) = delete;
    ScaleRowBuffer& operator=(const ScaleRowBuffer&) = delete;
};

// The first format of this list that either side uses is the bilinear working format.
constexpr uint32_t kBilinearWorkFormats[] = {5, kTexFormatABGR32, 14, 4, 3, 8, 7, 2, 13, 1, 62, kTexFormatLuminance8};

// Returns 0 when the formats differ and bilinear scaling finds neither in the list. From 7 to 3
// gives 3, which stands earlier than 7; from 63 to 9 gives 0.
uint32_t ChooseWorkFormat(uint32_t from, uint32_t to, int32_t mode, uint32_t fromWidth, uint32_t toWidth)
{
    if (from == to)
        return from;
    // Shrinking 100 pixels of format 7 to 50 of format 5 scales in 7 and converts 50 per row; at
    // equal or growing width the source rows are converted first.
    if (mode == 1)
        // Scale on the narrower side's format, so that the conversion runs on the fewer pixels.
        return toWidth < fromWidth ? from : to;
    for (uint32_t f : kBilinearWorkFormats)
        if (f == from || f == to)
            return f;
    return 0;
}

BlitRowFunc ScaleRowFunction(uint32_t format, int32_t mode)
{
    // Null makes BlitScaleInteger fall back to format 5. Point scaling depends only on the pixel
    // size, bilinear on the channels.
    if (format == 0)
        return nullptr;
    return mode == 1 ? GetPointScaleRowFunction(GetPixelLayout(format).bytesPerPixel)
                     : GetBilinearScaleRowFunction(format);
}

uint32_t FloatAsBits(float f)
{
    // Carries a float through the integer weight field; the floating-point row functions copy it
    // back.
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

// Same floating-point format on both sides; false after the message otherwise.
bool FloatBilinearBlit(const ImageReference& source, const ImageReference& destination)
{
    if (source.GetFormat() != destination.GetFormat())
    {
        ErrorString("Bilinear floating-point blitter is not supported for different pixel formats");
        return false;
    }
    const BlitRowFunc function = GetFloatBilinearScaleRowFunction(source.GetFormat());
    // A format without a floating-point row fails here without a message.
    if (function == nullptr)
        return false;
    const uint32_t srcHeight = uint32_t(source.GetHeight());
    const BlitScaleAxis ax = GetBlitScaleAxis(uint32_t(source.GetWidth()), uint32_t(destination.GetWidth()), 2);
    const BlitScaleAxis ay = GetBlitScaleAxis(srcHeight, uint32_t(destination.GetHeight()), 2);
    BlitRow row{};
    row.dstBytesPerPixel = row.srcBytesPerPixel = uint8_t(GetPixelLayout(source.GetFormat()).bytesPerPixel);
    row.count = uint64_t(destination.GetWidth());
    row.srcWidth = uint64_t(source.GetWidth());
    row.start = ax.start;
    row.step = ax.step;
    uint32_t v = ay.start;
    for (int32_t j = 0; j < destination.GetHeight(); ++j, v += ay.step)
    {
        uint32_t i = v >> 16;
        // Rows follow the same edge rule as RightNeighbour: on the last source row, below equals i
        // and both weights fall on the same pixels.
        i = i < srcHeight ? i : srcHeight - 1;
        const uint32_t below = i + 1 < srcHeight ? i + 1 : i;
        row.src = source.GetRowPtr(int32_t(i));
        row.src2 = source.GetRowPtr(int32_t(below));
        row.weight = FloatAsBits(float(v & 0xFFFFu) / 65536.0f);
        row.dst = destination.GetRowPtr(j);
        function(row);
    }
    return true;
}

} // namespace blitter_scale
} // namespace

BlitScaleAxis GetBlitScaleAxis(uint32_t sourceSize, uint32_t destinationSize, int32_t mode)
{
    // Avoids dividing by zero; with no destination pixels the loops do not run.
    if (destinationSize == 0)
        return BlitScaleAxis{0, 0};
    // Size * 65536 no longer fits 32 bits from size 65536 on, hence the 64-bit operands.
    const uint64_t s = sourceSize, d = destinationSize;
    // Enlarging spreads d - 1 steps over s - 1 source intervals. Two to four gives step 65536 / 3
    // = 21845 and positions 0, 21845, 43690 and 65535, truncation keeping the last just short of
    // source pixel 1. Equal sizes above one give step 65536, a plain copy.
    if (mode == 2)
    {
        if (d < s)
        {
            // Reduction: destination pixel centres map onto source pixel centres.
            const uint32_t step = uint32_t(s * 65536 / d);
            // The subtraction cannot wrap, because d < s makes step at least 65536. Four to two
            // gives step 131072 and start 32768, so positions 0.5 and 2.5 each average two
            // neighbours.
            return BlitScaleAxis{step / 2 - 32768, step};
        }
        // Enlargement: the first destination pixel lies on the first source pixel.
        return BlitScaleAxis{0, uint32_t((s * 65536 - 65536) / (d > 1 ? d - 1 : 1))};
    }
    // Samples at the centre of each destination pixel: two to four gives step 32768 and start
    // 16384, hence source pixels 0, 0, 1, 1. Truncating the step only moves positions down, so the
    // index stays below s.
    const uint32_t step = uint32_t(s * 65536 / d);
    return BlitScaleAxis{step / 2, step};
}

BlitRowFunc GetPointScaleRowFunction(uint32_t bytesPerPixel)
{
    using namespace blitter_scale;
    switch (bytesPerPixel)
    {
    case 1:
        return &PointRow<1>;
    case 2:
        return &PointRow<2>;
    case 3:
        return &PointRow<3>;
    case 4:
        return &PointRow<4>;
    // Larger pixels have no point row.
    default:
        return nullptr;
    }
}

BlitRowFunc GetBilinearScaleRowFunction(uint32_t format)
{
    using namespace blitter_scale;
    // These four share one vector row because each of their channels is a whole byte; other
    // formats use the scalar row.
    switch (format)
    {
    case 5:
    case 14:
    case 4:
    case kTexFormatABGR32:
        return &BilinearRowFourBytes;
    default:
        return GetScalarBilinearScaleRowFunction(format);
    }
}

BlitRowFunc GetScalarBilinearScaleRowFunction(uint32_t format)
{
    using namespace blitter_scale;
    // The second template argument is the number of weight bits, and changing it changes the
    // truncated results. The four-byte formats must stay at 8 to equal BilinearRowFourBytes.
    switch (format)
    {
    case 5:
        return &BilinearRow<5, 8>;
    case 14:
        return &BilinearRow<14, 8>;
    case 4:
        return &BilinearRow<4, 8>;
    case kTexFormatABGR32:
        return &BilinearRow<kTexFormatABGR32, 8>;
    case 1:
        return &BilinearRow<1, 8>;
    case 63:
        return &BilinearRow<63, 8>;
    case kTexFormatLuminance8:
        return &BilinearRow<kTexFormatLuminance8, 8>;
    case 3:
        return &BilinearRow<3, 8>;
    case 8:
        return &BilinearRow<8, 8>;
    case 7:
        return &BilinearRow<7, 5>; // the 6-bit green takes the 5-bit weights too
    case 2:
        return &BilinearRow<2, 4>;
    case 13:
        return &BilinearRow<13, 4>;
    case 62:
        return &BilinearRow<62, 16>;
    case 9:
        return &BilinearRow<9, 16>;
    default:
        return nullptr;
    }
}

BlitRowFunc GetFloatBilinearScaleRowFunction(uint32_t format)
{
    using namespace blitter_scale;
    switch (format)
    {
    case 18:
        return &FloatBilinearRow<1, false>;
    case 19:
        return &FloatBilinearRow<2, false>;
    case 23:
        return &FloatBilinearRow<3, false>;
    // 20 and 6 differ only in component order, which does not matter when each component is
    // interpolated alike.
    case 20:
    case 6:
        return &FloatBilinearRow<4, false>;
    case 15:
        return &FloatBilinearRow<1, true>;
    case 16:
        return &FloatBilinearRow<2, true>;
    case 17:
        return &FloatBilinearRow<4, true>;
    case 22:
        return &SharedExponentBilinearRow;
    default:
        return nullptr;
    }
}

void BlitScaleInteger(const ImageReference& source, const ImageReference& destination, int32_t mode)
{
    using namespace blitter_scale;
    const uint32_t from = source.GetFormat(), to = destination.GetFormat();
    const uint32_t srcWidth = uint32_t(source.GetWidth()), srcHeight = uint32_t(source.GetHeight());
    const uint32_t dstWidth = uint32_t(destination.GetWidth());
    uint32_t work = ChooseWorkFormat(from, to, mode, srcWidth, dstWidth);
    BlitRowFunc scale = ScaleRowFunction(work, mode);
    if (scale == nullptr)
    {
        // Format 5 has a row function in both modes. Bilinear scaling with kTexFormatARGB1555 on
        // both sides ends here: rows are converted to 5, scaled, and converted back.
        work = 5;
        scale = ScaleRowFunction(work, mode);
    }
    const bool pre = work != from, post = work != to;
    RemapChain preChain = pre ? GetConversion(from, work) : RemapChain();
    RemapChain postChain = post ? GetConversion(work, to) : RemapChain();
    // A converter that does not exist is never called: the pair is reported as the conversion path does.
    if ((pre && !preChain.IsComplete()) || (post && !postChain.IsComplete()))
    {
        ErrorStringMsg("Remapping between formats %d -> %d is not supported", int(from), int(to));
        return;
    }
    const uint32_t workBpp = GetPixelLayout(work).bytesPerPixel;
    const uint32_t srcBpp = GetPixelLayout(from).bytesPerPixel, dstBpp = GetPixelLayout(to).bytesPerPixel;
    // One size serves every buffer: a converted source row holds srcWidth pixels, a scaled row
    // dstWidth.
    const uint64_t bufferBytes = uint64_t(srcWidth > dstWidth ? srcWidth : dstWidth) * workBpp;
    const bool bilinear = mode == 2;

    // Converted source rows: slot 0 holds the upper row, slot 1 (bilinear) the lower.
    ScaleRowBuffer slotBuffer0(pre ? bufferBytes : 0), slotBuffer1(pre && bilinear ? bufferBytes : 0);
    ScaleRowBuffer postBuffer(post ? bufferBytes : 0);
    // Only these pointers are swapped later; each ScaleRowBuffer keeps and frees its own memory.
    uint8_t* slot[2] = {slotBuffer0.data, slotBuffer1.data};
    // -1 marks an empty slot, and 64 bits keep it distinct from every uint32_t row number.
    int64_t slotRow[2] = {-1, -1};
    auto convertSourceRow = [&](uint32_t y, uint8_t* into)
    {
        // The whole source row is converted, since the horizontal positions span its full width.
        BlitRow r{};
        r.src = source.GetRowPtr(int32_t(y));
        r.dst = into;
        r.srcBytesPerPixel = uint8_t(srcBpp);
        r.dstBytesPerPixel = uint8_t(workBpp);
        r.count = srcWidth;
        r.srcWidth = srcWidth;
        RunConversion(preChain, r);
    };

    const BlitScaleAxis ax = GetBlitScaleAxis(srcWidth, dstWidth, mode);
    const BlitScaleAxis ay = GetBlitScaleAxis(srcHeight, uint32_t(destination.GetHeight()), mode);
    BlitRow row{};
    row.dstBytesPerPixel = row.srcBytesPerPixel = uint8_t(workBpp);
    row.count = dstWidth;
    row.srcWidth = srcWidth;
    row.start = ax.start;
    row.step = ax.step;
    uint32_t v = ay.start;
    for (int32_t j = 0; j < destination.GetHeight(); ++j, v += ay.step)
    {
        uint32_t upper = v >> 16;
        // Keeps the row index inside the source even if the position runs past its end.
        upper = upper < srcHeight ? upper : srcHeight - 1;
        const uint32_t lower = upper + 1 < srcHeight ? upper + 1 : upper;
        if (pre)
        {
            // Each source row is converted once as the rows advance.
            if (slotRow[0] != upper)
            {
                // When upper moves from 0 to 1, row 1 already lies in slot 1 and is swapped into
                // slot 0, leaving only row 2 to convert. A jump from 0 to 2 converts both rows. In
                // point mode slotRow[1] stays -1, so no swap happens.
                if (slotRow[1] == upper)
                {
                    std::swap(slot[0], slot[1]);
                    std::swap(slotRow[0], slotRow[1]);
                }
                else
                {
                    convertSourceRow(upper, slot[0]);
                    slotRow[0] = upper;
                }
            }
            // Must follow the step above, whose swap leaves the old upper row in slot 1 to be
            // overwritten. On the last source row lower equals upper, and slot 1 gets its own
            // conversion of it.
            if (bilinear && slotRow[1] != lower)
            {
                convertSourceRow(lower, slot[1]);
                slotRow[1] = lower;
            }
            row.src = slot[0];
            row.src2 = bilinear ? slot[1] : slot[0];
        }
        else
        {
            row.src = source.GetRowPtr(int32_t(upper));
            row.src2 = source.GetRowPtr(int32_t(lower));
        }
        // Integer rows take the raw fraction and cut it to their own weight width; PointRow
        // ignores it.
        row.weight = v & 0xFFFFu;
        // Without a final conversion the scaled row goes straight into the destination.
        row.dst = post ? postBuffer.data : destination.GetRowPtr(j);
        scale(row);
        if (post)
        {
            // The row already has its final width, so both count and srcWidth are dstWidth.
            BlitRow r{};
            r.src = postBuffer.data;
            r.dst = destination.GetRowPtr(j);
            r.srcBytesPerPixel = uint8_t(workBpp);
            r.dstBytesPerPixel = uint8_t(dstBpp);
            r.count = dstWidth;
            r.srcWidth = dstWidth;
            RunConversion(postChain, r);
        }
    }
}

void BlitScaleFloat(const ImageReference& source, const ImageReference& destination)
{
    using namespace blitter_scale;
    // Two different floating-point formats are not converted into each other: FloatBilinearBlit
    // reports them and the destination stays unwritten.
    const bool srcFloat = IsFloatingPointFormat(source.GetFormat());
    const bool dstFloat = IsFloatingPointFormat(destination.GetFormat());
    if (srcFloat && dstFloat)
        FloatBilinearBlit(source, destination);
    else if (srcFloat)
    {
        // Scale in the source's format, then convert.
        Image scaled(destination.GetWidth(), destination.GetHeight(), source.GetFormat());
        // The conversion runs only once scaled has been filled; on failure the destination is left
        // alone.
        if (FloatBilinearBlit(source, scaled))
            BlitConvert(scaled, destination);
    }
    else
    {
        // Convert into the destination's format, then scale.
        Image converted(source.GetWidth(), source.GetHeight(), destination.GetFormat());
        // A failed conversion likewise stops before anything is scaled into the destination.
        if (BlitConvert(source, converted))
            FloatBilinearBlit(converted, destination);
    }
}
