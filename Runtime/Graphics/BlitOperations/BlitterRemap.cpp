/*
 * Copies pixels between images whose formats may differ. Blit turns away empty images, hands
 * scaling to the scaling functions and sends the rest to BlitConvert, which ends in
 * BlitConvertRows; that asks GetConversion for a RemapChain and runs it on one row after another.
 * RunEntry splits a row between a vector function and the scalar ConvertRow, which decodes each
 * pixel into a Px and encodes it again unless the pair has a special case. The converters sit in
 * g_Table, shared by all threads, so EnsureTable has to run before Cell reads it.
 */
#include "Runtime/Graphics/BlitOperations/BlitterRemap.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/BlitOperations/BlitterRemapVector.h"
#include "Runtime/Graphics/BlitOperations/BlitterScaleBilinear.h"
#include "Runtime/Graphics/BlitOperations/PixelLayout.h"
#include "Runtime/Graphics/BlitOperations/SharedExponent.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Math/Half.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>

namespace
{
// The vector paths multiply by the same constant. If only one of the two changed, the vector part
// and the scalar tail of a single row would differ.
constexpr float kInv255 = 0.003921569f;

// The formats of the table, in index order (index = position + 1; 0 means no cell).
constexpr uint32_t kTableFormats[] = {5,
                                      kTexFormatLuminance8,
                                      1,
                                      7,
                                      3,
                                      kTexFormatARGB1555,
                                      2,
                                      8,
                                      kTexFormatABGR32,
                                      13,
                                      14,
                                      4,
                                      63,
                                      62,
                                      9,
                                      18,
                                      19,
                                      23,
                                      20,
                                      6,
                                      15,
                                      16,
                                      17,
                                      22};
constexpr uint32_t kTableFormatCount = sizeof(kTableFormats) / sizeof(kTableFormats[0]);
constexpr uint32_t kTableSize = 25;

// Callers subtract 1 to reach the row or column, so they must rule out 0 first or use only listed
// formats: 0 - 1 wraps around in unsigned arithmetic and would index far outside g_Table.
uint32_t TableIndex(uint32_t format)
{
    for (uint32_t i = 0; i < kTableFormatCount; ++i)
        if (kTableFormats[i] == format)
            return i + 1;
    return 0;
}

// Luminance weights, products in single precision truncated toward zero.
struct LuminanceTable
{
    uint8_t t[256][3];
};
// Each product is truncated on its own, so a sum can fall short of the input: 255 gives 76, 149
// and 29, and white becomes 254. The sum therefore cannot overflow a byte.
constexpr LuminanceTable BuildLuminanceTable()
{
    LuminanceTable l{};
    for (int i = 0; i < 256; ++i)
    {
        l.t[i][0] = uint8_t(int(float(i) * 0.299f));
        l.t[i][1] = uint8_t(int(float(i) * 0.587f));
        l.t[i][2] = uint8_t(int(float(i) * 0.114f));
    }
    return l;
}
constexpr LuminanceTable kLuminance = BuildLuminanceTable();

// A decoded pixel, channels red, green, blue, alpha. bits[i] == 0: the source lacks the channel.
// Float sources fill f (bits 1 marks presence); integer sources fill c with its bit count.
struct Px
{
    bool isFloat;
    uint8_t bits[4];
    uint32_t c[4];
    float f[4];
};

constexpr uint32_t ChannelBits(const PixelLayout& l, int i)
{
    return i == 0 ? l.redBits : i == 1 ? l.greenBits : i == 2 ? l.blueBits : l.alphaBits;
}
constexpr uint32_t ChannelShift(const PixelLayout& l, int i)
{
    return i == 0 ? l.redShift : i == 1 ? l.greenShift : i == 2 ? l.blueShift : l.alphaShift;
}
constexpr uint32_t ChannelMask(const PixelLayout& l, int i)
{
    return i == 0 ? l.redMask : i == 1 ? l.greenMask : i == 2 ? l.blueMask : l.alphaMask;
}

// Narrowing keeps the top bits; widening replicates the bit pattern (5 to 8: (v << 3) | (v >> 2)).
constexpr uint32_t Resize(uint32_t v, uint32_t from, uint32_t to)
{
    // A width of 0 must not get here when widening, as the loop below would never advance;
    // ToInteger and ToFloat deal with absent channels before they call.
    if (from == to)
        return v;
    if (from > to)
        return v >> (from - to);
    uint32_t r = v << (to - from);
    // The filled part doubles with each pass. From 1 bit to 8, the value 1 becomes 0x80, then
    // 0xC0, 0xF0 and 0xFF, so a full field stays full at the wider size.
    for (uint32_t filled = from; filled < to; filled += filled)
        r |= r >> filled;
    return r;
}
static_assert(Resize(0x1F, 5, 8) == 255 && Resize(1, 1, 8) == 255 && Resize(0xA, 4, 8) == 0xAA);
static_assert(Resize(0x20, 6, 8) == 130 && Resize(0x12, 8, 16) == 0x1212 && Resize(0x9, 4, 5) == 0x13);

inline uint32_t FloatToUNorm8(float v)
{
    if (!(v >= 0.0f)) // below zero, or NaN
        return 0;
    const float m = v < 1.0f ? v : 1.0f;
    // Adding 0.5 before the truncating cast rounds to nearest: 0.5 gives 127.5 + 0.5 = 128. The
    // clamp above keeps the result at 255 or less.
    return uint32_t(m * 255.0f + 0.5f);
}

// Fetches channel i as an integer of the given width. A channel the source lacks reads as all
// ones, so missing alpha comes out opaque, and missing colour comes out full as well.
inline uint32_t ToInteger(const Px& px, int i, uint32_t bits)
{
    if (px.bits[i] == 0)
        return (1u << bits) - 1u;
    // Float channels are first rounded to 8 bits and then resized, so an integer target gets no
    // more than 8 bits of precision from them.
    if (px.isFloat)
        return Resize(FloatToUNorm8(px.f[i]), 8, bits);
    return Resize(px.c[i], px.bits[i], bits);
}

inline float ToFloat(const Px& px, int i)
{
    if (px.bits[i] == 0)
        return 1.0f;
    if (px.isFloat)
        return px.f[i];
    // 16-bit channels are divided at full precision. Other widths are widened to 8 bits first, so
    // a 5-bit 31 becomes 255 and lands on the same float as an 8-bit 255.
    if (px.bits[i] == 16)
        return float(px.c[i]) / 65535.0f;
    return float(Resize(px.c[i], px.bits[i], 8)) * kInv255;
}

// Builds the word with the first byte lowest, one byte at a time, so the pointer needs no
// alignment and the machine's byte order does not matter. StoreWord is the exact reverse.
template <uint32_t Bytes> inline uint32_t LoadWord(const uint8_t* p)
{
    uint32_t w = 0;
    for (uint32_t b = 0; b < Bytes; ++b)
        w |= uint32_t(p[b]) << (8 * b);
    return w;
}

template <uint32_t Bytes> inline void StoreWord(uint8_t* p, uint32_t w)
{
    for (uint32_t b = 0; b < Bytes; ++b)
        p[b] = uint8_t(w >> (8 * b));
}

// The branch is chosen at compile time from the source format, so each instance holds the code of
// one layout only. A bit count of 0 is what tells ToInteger and ToFloat to supply the default for
// a channel.
template <uint32_t S> inline void Decode(const uint8_t* p, Px& px)
{
    constexpr PixelLayout L = LayoutOfTextureFormat(S);
    if constexpr (S == kTexFormatLuminance8)
    {
        px.isFloat = false;
        for (int i = 0; i < 3; ++i)
        {
            px.c[i] = p[0];
            px.bits[i] = 8;
        }
        // With no alpha recorded, the encoder writes full alpha for luminance sources.
        px.bits[3] = 0;
    }
    else if constexpr (S == 22)
    {
        px.isFloat = true;
        UnpackRGB9E5(LoadWord<4>(p), px.f);
        px.bits[0] = px.bits[1] = px.bits[2] = 1;
        px.bits[3] = 0;
    }
    else if constexpr (L.kind == kPixelLayoutInteger)
    {
        px.isFloat = false;
        const uint32_t w = LoadWord<L.bytesPerPixel>(p);
        for (int i = 0; i < 4; ++i)
        {
            // An absent channel still gets a value in c, but its bit count of 0 keeps that value
            // from being read.
            px.bits[i] = uint8_t(ChannelBits(L, i));
            px.c[i] = (w & ChannelMask(L, i)) >> ChannelShift(L, i);
        }
    }
    else
    {
        px.isFloat = true;
        for (int i = 0; i < 4; ++i)
        {
            px.bits[i] = uint8_t(ChannelBits(L, i));
            if (px.bits[i] == 0)
                continue;
            if constexpr (L.kind == kPixelLayoutHalf)
            {
                uint16_t h;
                // For half and float layouts the shift counts components, not bits: a shift of 3
                // in a half layout means byte 6. The memcpy allows for unaligned rows.
                std::memcpy(&h, p + 2 * ChannelShift(L, i), 2);
                px.f[i] = HalfToFloat(h);
            }
            else
                std::memcpy(&px.f[i], p + 4 * ChannelShift(L, i), 4);
        }
    }
}

// Writes one pixel and reads none of the old destination, unlike a masked clear. Channels the
// target lacks are dropped.
template <uint32_t D> inline void Encode(const Px& px, uint8_t* p)
{
    constexpr PixelLayout L = LayoutOfTextureFormat(D);
    if constexpr (D == kTexFormatLuminance8)
    {
        p[0] = uint8_t(kLuminance.t[ToInteger(px, 0, 8)][0] + kLuminance.t[ToInteger(px, 1, 8)][1] +
                       kLuminance.t[ToInteger(px, 2, 8)][2]);
    }
    else if constexpr (D == 22)
        StoreWord<4>(p, PackRGB9E5(ToFloat(px, 0), ToFloat(px, 1), ToFloat(px, 2)));
    else if constexpr (L.kind == kPixelLayoutInteger)
    {
        // Starting from zero leaves bits that belong to no channel at 0.
        uint32_t w = 0;
        for (int i = 0; i < 4; ++i)
            if (ChannelBits(L, i) != 0)
                w |= ToInteger(px, i, ChannelBits(L, i)) << ChannelShift(L, i);
        StoreWord<L.bytesPerPixel>(p, w);
    }
    else
    {
        for (int i = 0; i < 4; ++i)
        {
            if (ChannelBits(L, i) == 0)
                continue;
            const float v = ToFloat(px, i);
            if constexpr (L.kind == kPixelLayoutHalf)
            {
                const uint16_t h = FloatToHalf(v);
                std::memcpy(p + 2 * ChannelShift(L, i), &h, 2);
            }
            else
                std::memcpy(p + 4 * ChannelShift(L, i), &v, 4);
        }
    }
}

// Scalar row converter from S to D; pixel sizes come from the row record, so that a two-step
// conversion can run either side against its intermediate buffer.
template <uint32_t S, uint32_t D> void ConvertRow(const BlitRow& row)
{
    const uint8_t* src = row.src;
    uint8_t* dst = row.dst;
    for (uint64_t n = 0; n < row.count; ++n, src += row.srcBytesPerPixel, dst += row.dstBytesPerPixel)
    {
        // The general path would give colour channels missing from the source the value 255, hence
        // a case of its own.
        if constexpr (S == 1 && D == 5)
            dst[0] = src[0], dst[1] = dst[2] = dst[3] = 0; // alpha kept, colour black
        else if constexpr (S == 9 && D == 6)
        {
            const float v = float(LoadWord<2>(src)) / 65535.0f;
            const float out[4] = {v, v, v, v};
            std::memcpy(dst, out, 16);
        }
        else if constexpr (S == 6 && D == 9)
        {
            // The first stored component (alpha), truncated, low 16 bits kept: no clamping.
            float a;
            std::memcpy(&a, src, 4);
            // Values above 1 wrap instead of saturating: 1.5 scales to 98302.5, truncates to 98302
            // and keeps 32766.
            const float scaled = a * 65535.0f;
            // Casting a float that does not fit in int64_t is undefined, so the limits sit just
            // inside that range, and whatever fails the test is stored as 0.
            const bool representable = scaled > -9.2e18f && scaled < 9.2e18f; // NaN fails both
            StoreWord<2>(dst, representable ? uint32_t(uint64_t(int64_t(scaled)) & 0xFFFFu) : 0u);
        }
        else
        {
            Px px{}; // a decoder fills only its own kind's fields
            Decode<S>(src, px);
            Encode<D>(px, dst);
        }
    }
}

struct CellSpec
{
    uint32_t src, dst;
};

constexpr uint32_t L8 = kTexFormatLuminance8, ABGR = kTexFormatABGR32, A1555 = kTexFormatARGB1555;
// Each other format of the table has a cell to 5 and one from 5, which is what lets a pair without
// a direct cell go in two steps; dropping one of these would make such pairs fail. Formats used
// here must also be in kTableFormats, because FillCells does not check the index. No cell maps a
// format to itself.
constexpr CellSpec kCells[] = {
    // 8-bit ARGB to every other format of the table.
    {5, L8},  {5, 1},   {5, 7},     {5, 3},    {5, A1555}, {5, 2},    {5, 8},   {5, ABGR},  {5, 13},    {5, 14},
    {5, 4},   {5, 63},  {5, 62},    {5, 9},    {5, 18},    {5, 19},   {5, 23},  {5, 20},    {5, 6},     {5, 15},
    {5, 16},  {5, 17},  {5, 22},    {L8, 5},   {L8, 7},    {L8, 3},   {L8, 2},  {1, 5},     {7, 5},     {7, L8},
    {7, 3},   {7, 2},   {7, 8},     {3, 5},    {3, L8},    {3, 7},    {3, 2},   {A1555, 5}, {A1555, 4}, {2, 5},
    {2, L8},  {2, 7},   {2, 3},     {2, ABGR}, {8, 5},     {ABGR, 5}, {13, 5},  {13, ABGR}, {14, 5},    {14, ABGR},
    {14, 4},  {4, 5},   {4, A1555}, {4, ABGR}, {63, 5},    {63, 18},  {62, 5},  {62, 19},   {9, 5},     {9, 6},
    {18, 5},  {18, 63}, {18, 19},   {18, 23},  {18, 20},   {18, 6},   {18, 15}, {18, 16},   {18, 17},   {19, 5},
    {19, 18}, {19, 23}, {19, 20},   {19, 6},   {19, 15},   {19, 16},  {19, 17}, {23, 5},    {23, 18},   {23, 19},
    {23, 20}, {23, 6},  {23, 15},   {23, 16},  {23, 17},   {20, 5},   {20, 18}, {20, 19},   {20, 23},   {20, 6},
    {20, 15}, {20, 16}, {20, 17},   {20, 22},  {6, 5},     {6, 9},    {6, 18},  {6, 19},    {6, 23},    {6, 20},
    {6, 15},  {6, 16},  {6, 17},    {15, 5},   {15, 18},   {15, 19},  {15, 23}, {15, 20},   {15, 6},    {15, 16},
    {15, 17}, {16, 5},  {16, 18},   {16, 19},  {16, 23},   {16, 20},  {16, 6},  {16, 15},   {16, 17},   {17, 5},
    {17, 18}, {17, 19}, {17, 23},   {17, 20},  {17, 6},    {17, 15},  {17, 16}, {22, 5},    {22, 20},
};
constexpr size_t kCellCount = sizeof(kCells) / sizeof(kCells[0]);

// Indexed by source, then destination, each as TableIndex - 1. A null scalar pointer means that
// the pair has no direct converter, which is also the state before the table is filled.
RemapEntry g_Table[kTableSize][kTableSize];
std::atomic<bool> g_TableBuilt{false};
std::mutex g_TableMutex;

// Puts the table back to its empty state; with the flag down, a later EnsureTable would fill it
// again.
void ClearTableAtExit()
{
    std::memset(g_Table, 0, sizeof(g_Table));
    g_TableBuilt.store(false, std::memory_order_release);
}

// The formats are template arguments of ConvertRow and so must be constants, which is why the
// cells are expanded from an index sequence rather than visited in a loop.
template <size_t... I> void FillCells(std::index_sequence<I...>)
{
    ((g_Table[TableIndex(kCells[I].src) - 1][TableIndex(kCells[I].dst) - 1] =
          RemapEntry{&ConvertRow<kCells[I].src, kCells[I].dst>, nullptr, 0, 0}),
     ...);
    // The vector paths of the cells that have one; each gives the scalar converter's values.
    for (size_t i = 0; i < kCellCount; ++i)
        if (const RemapVectorPath* path = FindRemapVectorPath(kCells[i].src, kCells[i].dst))
        {
            // The expansion above assigns whole entries, so the vector fields have to be added
            // after it or they would be overwritten with null.
            RemapEntry& e = g_Table[TableIndex(kCells[i].src) - 1][TableIndex(kCells[i].dst) - 1];
            e.vector = path->function;
            e.group = path->group;
            e.margin = path->margin;
        }
}

void EnsureTable()
{
    // The acquire load pairs with the release store at the end: a thread that sees true also sees
    // the filled table and needs no lock.
    if (g_TableBuilt.load(std::memory_order_acquire))
        return;
    std::lock_guard<std::mutex> lock(g_TableMutex);
    // Another thread may have filled the table while this one waited. Relaxed order is enough here
    // because the mutex already orders the two.
    if (g_TableBuilt.load(std::memory_order_relaxed))
        return;
    FillCells(std::make_index_sequence<kCellCount>());
    // Guarded by the lock. It stays true after ClearTableAtExit, so a refill does not register the
    // handler twice.
    static bool s_AtExitRegistered = false;
    if (!s_AtExitRegistered)
    {
        s_AtExitRegistered = true;
        std::atexit(ClearTableAtExit);
    }
    g_TableBuilt.store(true, std::memory_order_release);
}

RemapEntry Cell(uint32_t from, uint32_t to)
{
    // An unlisted format yields an empty entry, which GetConversion treats like a pair without a
    // converter.
    const uint32_t a = TableIndex(from), b = TableIndex(to);
    if (a == 0 || b == 0)
        return RemapEntry{};
    return g_Table[a - 1][b - 1];
}

// A vector path takes whole groups, minus the pixels its margin could reach past the row.
void RunEntry(const RemapEntry& e, const BlitRow& row)
{
    if (e.vector != nullptr && e.group != 0)
    {
        uint64_t n = row.count;
        if (e.margin > 0)
        {
            // The margin in bytes is rounded up to whole pixels on each side, and the larger count
            // is held back. With a margin of 4, a 3-byte destination and a 4-byte source, that is
            // 2 and 1, so 2 pixels: a row of 10 leaves 8 for the vector path, a row of 9 leaves 7.
            const uint64_t byDst = (e.margin + row.dstBytesPerPixel - 1) / row.dstBytesPerPixel;
            const uint64_t bySrc = (e.margin + row.srcBytesPerPixel - 1) / row.srcBytesPerPixel;
            const uint64_t reduce = byDst > bySrc ? byDst : bySrc;
            n = n > reduce ? n - reduce : 0;
        }
        // At least two full groups are needed; with groups of 4, the 7 pixels of that second row
        // all go to the scalar converter.
        if (n / e.group > 1)
        {
            // The vector functions advance by whole groups until they reach the count, so a count
            // that is no multiple of the group would run past the row.
            const uint64_t done = n / e.group * e.group;
            BlitRow head = row;
            head.count = done;
            e.vector(head);
            if (done < row.count)
            {
                BlitRow tail = row;
                tail.count = row.count - done;
                // The tail resumes at the first pixel the vector path did not convert, which is
                // why both converters must give the same values.
                tail.src += done * row.srcBytesPerPixel;
                tail.dst += done * row.dstBytesPerPixel;
                e.scalar(tail);
            }
            return;
        }
    }
    e.scalar(row);
}
} // namespace

// The buffer changes owner. Clearing the other chain's pointer prevents a second free, and
// clearing its pixel count makes it allocate anew if it is run again.
RemapChain::RemapChain(RemapChain&& other) noexcept
    : twoStep(other.twoStep), first(other.first), second(other.second), buffer(other.buffer),
      bufferPixels(other.bufferPixels), intermediateBytesPerPixel(other.intermediateBytesPerPixel)
{
    other.buffer = nullptr;
    other.bufferPixels = 0;
}

RemapChain::~RemapChain()
{
    if (buffer != nullptr)
        ZORVA_FREE(kMemImage, buffer);
}

// Prefers a direct cell and otherwise builds two steps: 7 to 13 has no cell, so it runs 7 to 5 and
// then 5 to 13. The result can be incomplete when a format is not in the table, so callers check
// IsComplete before running it.
RemapChain GetConversion(uint32_t from, uint32_t to)
{
    EnsureTable();
    RemapChain chain;
    chain.first = Cell(from, to);
    if (chain.first.scalar != nullptr)
        return chain;
    // Float RGBA keeps range and precision between two floating-point formats; going through 5
    // would clamp to 0..1 and round to 8 bits.
    const uint32_t via = IsFloatingPointFormat(from) && IsFloatingPointFormat(to) ? 20u : 5u;
    chain.twoStep = 1;
    chain.first = Cell(from, via);
    chain.second = Cell(via, to);
    chain.intermediateBytesPerPixel = uint8_t(GetPixelLayout(via).bytesPerPixel);
    return chain;
}

// A two-step chain writes to its own buffer, so one chain must not be run by two threads at once.
void RunConversion(RemapChain& c, const BlitRow& row)
{
    if (!c.twoStep)
    {
        RunEntry(c.first, row);
        return;
    }
    // The buffer only grows and is reused from row to row. Its old contents are not needed, so it
    // is freed and allocated again rather than resized. For 100 pixels through 5, at 4 bytes each,
    // that is 416 bytes.
    if (c.bufferPixels < row.count)
    {
        if (c.buffer != nullptr)
            ZORVA_FREE(kMemImage, c.buffer);
        // Room past the end for a vector path's margin.
        c.buffer = static_cast<uint8_t*>(ZORVA_MALLOC(kMemImage, row.count * c.intermediateBytesPerPixel + 16));
        c.bufferPixels = row.count;
    }
    BlitRow toBuffer = row;
    toBuffer.dst = c.buffer;
    // ConvertRow and RunEntry step by the sizes in the record, so the side that faces the buffer
    // must carry the intermediate pixel size.
    toBuffer.dstBytesPerPixel = c.intermediateBytesPerPixel;
    RunEntry(c.first, toBuffer);
    BlitRow fromBuffer = row;
    fromBuffer.src = c.buffer;
    fromBuffer.srcBytesPerPixel = c.intermediateBytesPerPixel;
    RunEntry(c.second, fromBuffer);
}

const uint8_t (&GetLuminanceTable())[256][3]
{
    return kLuminance.t;
}

bool BlitConvertRows(const uint8_t* src, int64_t srcRowBytes, uint32_t srcFormat, uint32_t srcWidth, uint32_t srcHeight,
                     uint8_t* dst, int64_t dstRowBytes, uint32_t dstFormat, uint32_t dstWidth, uint32_t dstHeight)
{
    EnsureTable();
    // Nothing to copy counts as success, so false is left for pairs of formats that cannot be
    // converted.
    if (src == nullptr || dst == nullptr || srcWidth == 0 || srcHeight == 0 || dstWidth == 0 || dstHeight == 0)
        return true;
    const uint32_t width = srcWidth < dstWidth ? srcWidth : dstWidth;
    const uint32_t height = srcHeight < dstHeight ? srcHeight : dstHeight;
    const uint32_t srcBpp = GetPixelLayout(srcFormat).bytesPerPixel;
    const uint32_t dstBpp = GetPixelLayout(dstFormat).bytesPerPixel;
    // Equal formats have to be handled before GetConversion: 5 to 5 would come back incomplete,
    // and 7 to 7 would take a detour through 8-bit ARGB.
    if (srcFormat == dstFormat)
    {
        // Rows are copied singly because the pitches may differ or be negative; the offset is
        // computed in signed 64 bits, so a bottom-up view works.
        for (uint32_t y = 0; y < height; ++y)
            std::memcpy(dst + y * dstRowBytes, src + y * srcRowBytes, size_t(width) * srcBpp);
        return true;
    }
    // One chain serves all rows, so a two-step conversion allocates its buffer once; the
    // destructor frees it on return.
    RemapChain chain = GetConversion(srcFormat, dstFormat);
    if (!chain.IsComplete())
    {
        ErrorStringMsg("Remapping between formats %d -> %d is not supported", int(srcFormat), int(dstFormat));
        return false;
    }
    BlitRow row{};
    row.srcBytesPerPixel = uint8_t(srcBpp);
    row.dstBytesPerPixel = uint8_t(dstBpp);
    row.count = width;
    row.srcWidth = width;
    for (uint32_t y = 0; y < height; ++y)
    {
        row.src = src + y * srcRowBytes;
        row.dst = dst + y * dstRowBytes;
        RunConversion(chain, row);
    }
    return true;
}

ImageReference MakeBottomUpView(const ImageReference& image)
{
    // Without rows there is no last row to point at. The null data pointer makes Blit and BlitAt
    // return early.
    if (image.GetImageData() == nullptr || image.GetHeight() <= 0)
        return ImageReference(image.GetWidth(), image.GetHeight(), -image.GetRowBytes(), image.GetFormat(), nullptr);
    // The view shares the image's pixels. For a height of 4 its row 0 is stored row 3, and the
    // negated pitch then leads to rows 2, 1 and 0.
    return ImageReference(image.GetWidth(), image.GetHeight(), -image.GetRowBytes(), image.GetFormat(),
                          image.GetRowPtr(image.GetHeight() - 1));
}

void Blit(const ImageReference& source, const ImageReference& destination, int32_t mode)
{
    EnsureTable();
    if (source.GetImageData() == nullptr || destination.GetImageData() == nullptr || source.GetWidth() <= 0 ||
        source.GetHeight() <= 0 || destination.GetWidth() <= 0 || destination.GetHeight() <= 0)
        return;
    const bool scale = (source.GetWidth() != destination.GetWidth() || source.GetHeight() != destination.GetHeight()) &&
                       (mode == 1 || mode == 2);
    // One floating-point side is enough to choose the float scaler. It is given no mode, so modes
    // 1 and 2 act alike there.
    if (scale && (IsFloatingPointFormat(source.GetFormat()) || IsFloatingPointFormat(destination.GetFormat())))
        BlitScaleFloat(source, destination);
    else if (scale)
        BlitScaleInteger(source, destination, mode);
    else
        BlitConvert(source, destination);
}

// Sizes are cast to unsigned, so they must not be negative; Blit has already ruled that out on its
// own path.
bool BlitConvert(const ImageReference& source, const ImageReference& destination)
{
    return BlitConvertRows(source.GetImageData(), source.GetRowBytes(), source.GetFormat(), uint32_t(source.GetWidth()),
                           uint32_t(source.GetHeight()), destination.GetImageData(), destination.GetRowBytes(),
                           destination.GetFormat(), uint32_t(destination.GetWidth()),
                           uint32_t(destination.GetHeight()));
}

void BlitFlipped(const ImageReference& source, const ImageReference& destination, int32_t mode)
{
    Blit(MakeBottomUpView(source), destination, mode);
}

void BlitAt(const ImageReference& source, const ImageReference& destination, int32_t x, int32_t y)
{
    if (source.GetImageData() == nullptr || destination.GetImageData() == nullptr)
        return;
    // The intersection of the destination with the source placed at (x, y), in 64 bits: x + width may pass
    // the 32-bit range.
    const int64_t left = x > 0 ? x : 0, top = y > 0 ? y : 0;
    const int64_t right = std::min<int64_t>(int64_t(x) + source.GetWidth(), destination.GetWidth());
    const int64_t bottom = std::min<int64_t>(int64_t(y) + source.GetHeight(), destination.GetHeight());
    // Leaving here also keeps the row lookups below from being asked for rows outside either
    // image.
    if (right <= left || bottom <= top)
        return;
    const int32_t width = int32_t(right - left), height = int32_t(bottom - top);
    const int64_t dstBpp = GetPixelLayout(destination.GetFormat()).bytesPerPixel;
    const int64_t srcBpp = GetPixelLayout(source.GetFormat()).bytesPerPixel;
    // Both views keep the full row pitch of their image and cover only the shared rectangle. With
    // x = -3, a source 10 wide and a destination 5 wide, left is 0 and right is 5, so 5 pixels are
    // copied, starting at source column 3.
    const ImageReference dstView(width, height, destination.GetRowBytes(), destination.GetFormat(),
                                 destination.GetRowPtr(int32_t(top)) + left * dstBpp);
    const ImageReference srcView(width, height, source.GetRowBytes(), source.GetFormat(),
                                 source.GetRowPtr(int32_t(top - y)) + (left - x) * srcBpp);
    // The views have equal sizes, so Blit takes the conversion path and never scales.
    Blit(srcView, dstView, 0);
}

// Clipping is applied to the flipped view: with y = -2 it is the last two stored rows of the
// source that are cut off.
void BlitAtFlipped(const ImageReference& source, const ImageReference& destination, int32_t x, int32_t y)
{
    BlitAt(MakeBottomUpView(source), destination, x, y);
}
