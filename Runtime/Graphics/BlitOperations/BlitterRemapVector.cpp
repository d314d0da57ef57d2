#include "Runtime/Graphics/BlitOperations/BlitterRemapVector.h"

#include "Runtime/Graphics/BlitOperations/PixelLayout.h"

#include <smmintrin.h>

#include <cstring>

namespace
{
namespace remap_vector_sse
{
constexpr float kInv255 = 0.003921569f; // the scalar converters' 1/255

// Byte-shuffle mask for four pixels: output byte j of a pixel takes input byte pick[j] of the same pixel
// (-1: zero). Source and destination pixels are SrcBytes and DstBytes apart.
struct ShuffleMask
{
    alignas(16) int8_t bytes[16];
};

// One pixel's four bytes from the low bytes of the int32 lanes picked for A, R, G, B (-1: zero).
constexpr ShuffleMask MakeLaneMask(int a, int r, int g, int b)
{
    ShuffleMask m{};
    const int pick[4] = {a, r, g, b};
    for (int i = 0; i < 16; ++i)
        m.bytes[i] = int8_t(i < 4 && pick[i] >= 0 ? pick[i] * 4 : -1);
    return m;
}

constexpr ShuffleMask MakeMask(int srcBytes, int dstBytes, int p0, int p1, int p2, int p3)
{
    ShuffleMask m{};
    const int pick[4] = {p0, p1, p2, p3};
    for (int i = 0; i < 16; ++i)
        m.bytes[i] = -1;
    for (int px = 0; px < 4; ++px)
        for (int j = 0; j < dstBytes; ++j)
            m.bytes[px * dstBytes + j] = int8_t(pick[j] < 0 ? -1 : px * srcBytes + pick[j]);
    return m;
}

inline __m128i Load(const uint8_t* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

inline __m128i Load32(const uint8_t* p)
{
    int32_t word;
    std::memcpy(&word, p, 4);
    return _mm_cvtsi32_si128(word);
}

inline void Store(uint8_t* p, __m128i v)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

inline void Store32(uint8_t* p, __m128i v)
{
    const int32_t word = _mm_cvtsi128_si32(v);
    std::memcpy(p, &word, 4);
}

// Four pixels a step: loads 16 source bytes (4 when SrcBytes is 1), stores 16 (4 when DstBytes is 1). A
// 3-byte side touches 4 bytes past its 12, which the cells' margin covers.
template <int SrcBytes, int DstBytes, int P0, int P1, int P2, int P3, uint32_t OrMask>
void ShuffleRow(const BlitRow& row)
{
    static constexpr ShuffleMask kMask = MakeMask(SrcBytes, DstBytes, P0, P1, P2, P3);
    const __m128i mask = _mm_load_si128(reinterpret_cast<const __m128i*>(kMask.bytes));
    const __m128i fill = _mm_set1_epi32(int32_t(OrMask));
    const uint8_t* src = row.src;
    uint8_t* dst = row.dst;
    for (uint64_t n = 0; n < row.count; n += 4, src += 4 * SrcBytes, dst += 4 * DstBytes)
    {
        __m128i v = _mm_shuffle_epi8(SrcBytes == 1 ? Load32(src) : Load(src), mask);
        if constexpr (OrMask != 0)
            v = _mm_or_si128(v, fill);
        if constexpr (DstBytes == 1)
            Store32(dst, v);
        else
            Store(dst, v);
    }
}

// Bytes to floats times 1/255 (the scalar converters multiply the same single-precision constant).
inline __m128 UNorm8ToFloat(__m128i int32Lanes)
{
    return _mm_mul_ps(_mm_cvtepi32_ps(int32Lanes), _mm_set1_ps(kInv255));
}

// 0 below zero and for NaN (maxps answers its second operand then), else trunc(min(v, 1) x 255 + 0.5).
inline __m128i FloatToUNorm8(__m128 v)
{
    const __m128 clamped = _mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), _mm_set1_ps(1.0f));
    return _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(clamped, _mm_set1_ps(255.0f)), _mm_set1_ps(0.5f)));
}

// 8-bit ARGB pixels to four floats each, in the order of the picked bytes.
template <int P0, int P1, int P2, int P3> void ARGBToFloat4Row(const BlitRow& row)
{
    static constexpr ShuffleMask kMask = MakeMask(4, 4, P0, P1, P2, P3);
    const __m128i mask = _mm_load_si128(reinterpret_cast<const __m128i*>(kMask.bytes));
    const uint8_t* src = row.src;
    float* dst = reinterpret_cast<float*>(row.dst);
    for (uint64_t n = 0; n < row.count; n += 4, src += 16, dst += 16)
    {
        const __m128i v = _mm_shuffle_epi8(Load(src), mask);
        _mm_storeu_ps(dst + 0, UNorm8ToFloat(_mm_cvtepu8_epi32(v)));
        _mm_storeu_ps(dst + 4, UNorm8ToFloat(_mm_cvtepu8_epi32(_mm_srli_si128(v, 4))));
        _mm_storeu_ps(dst + 8, UNorm8ToFloat(_mm_cvtepu8_epi32(_mm_srli_si128(v, 8))));
        _mm_storeu_ps(dst + 12, UNorm8ToFloat(_mm_cvtepu8_epi32(_mm_srli_si128(v, 12))));
    }
}

// Sixteen single bytes to sixteen floats (63 -> 18), or eight RG pairs to eight float pairs (62 -> 19).
void Bytes16ToFloatRow(const BlitRow& row)
{
    const uint8_t* src = row.src;
    float* dst = reinterpret_cast<float*>(row.dst);
    const uint64_t bytes = row.count * row.srcBytesPerPixel;
    for (uint64_t n = 0; n < bytes; n += 16, src += 16, dst += 16)
    {
        const __m128i v = Load(src);
        _mm_storeu_ps(dst + 0, UNorm8ToFloat(_mm_cvtepu8_epi32(v)));
        _mm_storeu_ps(dst + 4, UNorm8ToFloat(_mm_cvtepu8_epi32(_mm_srli_si128(v, 4))));
        _mm_storeu_ps(dst + 8, UNorm8ToFloat(_mm_cvtepu8_epi32(_mm_srli_si128(v, 8))));
        _mm_storeu_ps(dst + 12, UNorm8ToFloat(_mm_cvtepu8_epi32(_mm_srli_si128(v, 12))));
    }
}

// Sixteen floats to sixteen bytes (18 -> 63).
void Float16ToBytesRow(const BlitRow& row)
{
    const float* src = reinterpret_cast<const float*>(row.src);
    uint8_t* dst = row.dst;
    for (uint64_t n = 0; n < row.count; n += 16, src += 16, dst += 16)
    {
        const __m128i a = FloatToUNorm8(_mm_loadu_ps(src + 0));
        const __m128i b = FloatToUNorm8(_mm_loadu_ps(src + 4));
        const __m128i c = FloatToUNorm8(_mm_loadu_ps(src + 8));
        const __m128i d = FloatToUNorm8(_mm_loadu_ps(src + 12));
        Store(dst, _mm_packus_epi16(_mm_packs_epi32(a, b), _mm_packs_epi32(c, d)));
    }
}

// Float pixels of Components floats to 8-bit ARGB; absent channels (-1) take 255. Lanes 0-3 of the
// converted vector hold the source components in order; pick says which lane fills A, R, G, B.
template <int Components, int PickA, int PickR, int PickG, int PickB> void FloatToARGBRow(const BlitRow& row)
{
    static constexpr ShuffleMask kMask = MakeLaneMask(PickA, PickR, PickG, PickB);
    const __m128i mask = _mm_load_si128(reinterpret_cast<const __m128i*>(kMask.bytes));
    constexpr uint32_t kFill = (PickA < 0 ? 0xFFu : 0u) | (PickR < 0 ? 0xFF00u : 0u) | (PickG < 0 ? 0xFF0000u : 0u) |
                               (PickB < 0 ? 0xFF000000u : 0u);
    const __m128i fill = _mm_cvtsi32_si128(int32_t(kFill));
    const float* src = reinterpret_cast<const float*>(row.src);
    uint8_t* dst = row.dst;
    for (uint64_t n = 0; n < row.count; ++n, src += Components, dst += 4)
    {
        __m128 v;
        if constexpr (Components == 4)
            v = _mm_loadu_ps(src);
        else if constexpr (Components == 3)
            v = _mm_loadu_ps(src); // the fourth lane is the next pixel's: not picked (margin 4)
        else if constexpr (Components == 2)
            v = _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(src)));
        else
            v = _mm_load_ss(src);
        const __m128i bytes = _mm_or_si128(_mm_shuffle_epi8(FloatToUNorm8(v), mask), fill);
        Store32(dst, bytes);
    }
}

constexpr uint32_t L8 = kTexFormatLuminance8, ABGR = kTexFormatABGR32;
constexpr uint32_t kOpaqueA = 0x000000FFu; // alpha byte of an ARGB pixel

struct VectorCell
{
    uint32_t from, to;
    RemapVectorPath path;
};

const VectorCell kVectorCells[] = {
    // Group 4, margin 0.
    {5, 1, {&ShuffleRow<4, 1, 0, -1, -1, -1, 0>, 4, 0}},
    {5, ABGR, {&ShuffleRow<4, 4, 0, 3, 2, 1, 0>, 4, 0}},
    {5, 14, {&ShuffleRow<4, 4, 3, 2, 1, 0, 0>, 4, 0}},
    {5, 4, {&ShuffleRow<4, 4, 1, 2, 3, 0, 0>, 4, 0}},
    {5, 63, {&ShuffleRow<4, 1, 1, -1, -1, -1, 0>, 4, 0}},
    {5, 20, {&ARGBToFloat4Row<1, 2, 3, 0>, 4, 0}},
    {5, 6, {&ARGBToFloat4Row<0, 1, 2, 3>, 4, 0}},
    {L8, 5, {&ShuffleRow<1, 4, -1, 0, 0, 0, kOpaqueA>, 4, 0}},
    {ABGR, 5, {&ShuffleRow<4, 4, 0, 3, 2, 1, 0>, 4, 0}},
    {14, 5, {&ShuffleRow<4, 4, 3, 2, 1, 0, 0>, 4, 0}},
    {14, ABGR, {&ShuffleRow<4, 4, 3, 0, 1, 2, 0>, 4, 0}},
    {14, 4, {&ShuffleRow<4, 4, 2, 1, 0, 3, 0>, 4, 0}},
    {4, 5, {&ShuffleRow<4, 4, 3, 0, 1, 2, 0>, 4, 0}},
    {4, ABGR, {&ShuffleRow<4, 4, 3, 2, 1, 0, 0>, 4, 0}},
    {63, 5, {&ShuffleRow<1, 4, -1, 0, -1, -1, 0xFFFF00FFu>, 4, 0}},
    {18, 5, {&FloatToARGBRow<1, -1, 0, -1, -1>, 4, 0}},
    {20, 5, {&FloatToARGBRow<4, 3, 0, 1, 2>, 4, 0}},
    // Group 4, margin 4: a 3-byte or 12-byte side reads or writes 16 bytes for its last 12.
    {5, 3, {&ShuffleRow<4, 3, 1, 2, 3, -1, 0>, 4, 4}},
    {5, 8, {&ShuffleRow<4, 3, 3, 2, 1, -1, 0>, 4, 4}},
    {L8, 3, {&ShuffleRow<1, 3, 0, 0, 0, -1, 0>, 4, 4}},
    {3, 5, {&ShuffleRow<3, 4, -1, 0, 1, 2, kOpaqueA>, 4, 4}},
    {8, 5, {&ShuffleRow<3, 4, -1, 2, 1, 0, kOpaqueA>, 4, 4}},
    {23, 5, {&FloatToARGBRow<3, -1, 0, 1, 2>, 4, 4}},
    // Group 4, margin 8.
    {19, 5, {&FloatToARGBRow<2, -1, 0, 1, -1>, 4, 8}},
    // Group 8 and 16, margin 0.
    {62, 19, {&Bytes16ToFloatRow, 8, 0}},
    {63, 18, {&Bytes16ToFloatRow, 16, 0}},
    {18, 63, {&Float16ToBytesRow, 16, 0}},
};
} // namespace remap_vector_sse
} // namespace

const RemapVectorPath* FindRemapVectorPath(uint32_t from, uint32_t to)
{
    for (const remap_vector_sse::VectorCell& cell : remap_vector_sse::kVectorCells)
        if (cell.from == from && cell.to == to)
            return &cell.path;
    return nullptr;
}
