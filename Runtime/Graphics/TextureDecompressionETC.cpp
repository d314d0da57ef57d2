/*
 * Decodes ETC1, ETC2 and EAC blocks on the CPU into several small pixel layouts. Each public
 * function only pairs a block kind with a pixel writer and hands both to DecompressBlocks, which
 * walks the source blocks in row order. Every block is first expanded to 4 x 4 RGBA bytes, then
 * written out either pixel for pixel or, when the destination is smaller than the source, as 2 x 2
 * averages. No state outlives a call; the one scratch block is reused from block to block, so a
 * decoder must fill every channel that is read afterwards.
 */
#include "Runtime/Graphics/TextureDecompressionETC.h"

#include <algorithm>
#include <cstring>

namespace
{
namespace etc_decoding
{
// Intensity modifiers of the individual and differential modes, by table and pixel index (0: +a, 1: +b,
// 2: -a, 3: -b).
constexpr int kModifiers[8][4] = {{2, 8, -2, -8},     {5, 17, -5, -17},   {9, 29, -9, -29},     {13, 42, -13, -42},
                                  {18, 60, -18, -60}, {24, 80, -24, -80}, {33, 106, -33, -106}, {47, 183, -47, -183}};
// A punch-through block that is not opaque keeps only the large modifiers (index 2 is transparent).
constexpr int kModifiersNonOpaque[8][4] = {{0, 8, 0, -8},   {0, 17, 0, -17}, {0, 29, 0, -29},   {0, 42, 0, -42},
                                           {0, 60, 0, -60}, {0, 80, 0, -80}, {0, 106, 0, -106}, {0, 183, 0, -183}};
// Distances of the T and H modes.
constexpr int kDistances[8] = {3, 6, 11, 16, 23, 32, 41, 64};
// EAC modifiers, by table and 3-bit index.
constexpr int kEACModifiers[16][8] = {
    {-3, -6, -9, -15, 2, 5, 8, 14}, {-3, -7, -10, -13, 2, 6, 9, 12}, {-2, -5, -8, -13, 1, 4, 7, 12},
    {-2, -4, -6, -13, 1, 3, 5, 12}, {-3, -6, -8, -12, 2, 5, 7, 11},  {-3, -7, -9, -11, 2, 6, 8, 10},
    {-4, -7, -8, -11, 3, 6, 7, 10}, {-3, -5, -8, -11, 2, 4, 7, 10},  {-2, -6, -8, -10, 1, 5, 7, 9},
    {-2, -5, -8, -10, 1, 4, 7, 9},  {-2, -4, -8, -10, 1, 3, 7, 9},   {-2, -5, -7, -10, 1, 4, 6, 9},
    {-3, -4, -7, -10, 2, 3, 6, 9},  {-1, -2, -3, -10, 0, 1, 2, 9},   {-4, -6, -8, -9, 3, 5, 7, 8},
    {-3, -5, -7, -9, 2, 4, 6, 8}};

// A decoded block: 4 x 4 pixels of R, G, B, A bytes, row by row.
struct DecodedBlock
{
    uint8_t px[4][4][4]; // [y][x][channel]
};

// The first byte lands in bits 63 to 56 whatever the host's byte order, so the bit positions used
// below hold on every platform.
inline uint64_t ReadBigEndian64(const uint8_t* p)
{
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v = (v << 8) | p[i];
    return v;
}

// Takes count bits, the topmost being bit number high: Bits(w, 63, 4) shifts by 60 and keeps bits
// 63 to 60.
inline uint32_t Bits(uint64_t word, int high, int count)
{
    return uint32_t((word >> (high - count + 1)) & ((uint64_t(1) << count) - 1));
}

inline uint8_t Clamp255(int v)
{
    return uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// Widening by repeating the top bits: 4 bits x 17, 5 bits (c << 3) | (c >> 2), 6 and 7 bits likewise.
inline int Extend(uint32_t c, int bits)
{
    // The 5-bit value 16 becomes 128 | 4 = 132, and 31 becomes 248 | 7 = 255, so full intensity
    // stays full. The width must be 4 to 8 bits, or a shift count would be negative.
    return int((c << (8 - bits)) | (c >> (2 * bits - 8)));
}

// Pixel (x, y) takes index number x * 4 + y: its high bit at 16 + n, its low bit at n.
inline int PixelIndex(uint64_t word, int x, int y)
{
    // Numbering runs down the columns: pixel (1, 2) is number 6 and reads bits 22 and 6.
    const int n = x * 4 + y;
    return int(((word >> (16 + n)) & 1) << 1 | ((word >> n) & 1));
}

// The colour half of an ETC1/ETC2 block into RGB (alpha 255, or 0 for transparent punch-through pixels).
void DecodeETCColor(const uint8_t* block, bool punchThrough, DecodedBlock& out)
{
    const uint64_t w = ReadBigEndian64(block);
    const bool diffBit = (w >> 33) & 1;
    const bool flip = (w >> 32) & 1;
    // In the punch-through variant the differential bit is the opaque bit and every block is differential.
    const bool differential = punchThrough || diffBit;
    // Only a punch-through block can be non-opaque; for the other kinds the same bit merely
    // selects the differential mode.
    const bool opaque = !punchThrough || diffBit;

    int base[2][3];
    if (!differential)
    {
        // Individual mode: each channel has two independent 4-bit values side by side, one for
        // each half of the block.
        for (int c = 0; c < 3; ++c)
        {
            base[0][c] = Extend(Bits(w, 63 - 8 * c, 4), 4);
            base[1][c] = Extend(Bits(w, 59 - 8 * c, 4), 4);
        }
    }
    else
    {
        // Differential mode: the second colour is the first plus a small signed step. A sum
        // outside 0 to 31 is no colour but the signal for one of the ETC2 modes, so the raw sums
        // are kept for the tests below.
        int sums[3];
        for (int c = 0; c < 3; ++c)
        {
            const int value = int(Bits(w, 63 - 8 * c, 5));
            // Flipping the top bit and subtracting 4 restores the sign: 3 becomes 7 - 4 = 3, 7
            // becomes 3 - 4 = -1, and 4 becomes 0 - 4 = -4.
            const int delta = int(Bits(w, 58 - 8 * c, 3) ^ 4u) - 4; // 3-bit two's complement
            sums[c] = value + delta;
            base[0][c] = Extend(uint32_t(value), 5);
            // The 0 is only a filler. An out-of-range sum selects the T, H or planar mode, and
            // each of those returns before base is read.
            base[1][c] = sums[c] >= 0 && sums[c] <= 31 ? Extend(uint32_t(sums[c]), 5) : 0;
        }
        // The tests are ranked red, green, blue: a block whose red and blue sums both overflow is
        // a T block, not a planar one.
        const bool tMode = sums[0] < 0 || sums[0] > 31;
        const bool hMode = !tMode && (sums[1] < 0 || sums[1] > 31);
        const bool planar = !tMode && !hMode && (sums[2] < 0 || sums[2] > 31);
        if (tMode || hMode)
        {
            int c1[3], c2[3];
            int distance;
            if (tMode)
            {
                // The colour bits are split around bit 58, which is not part of the colour here.
                c1[0] = int(Bits(w, 60, 2) << 2 | Bits(w, 57, 2));
                c1[1] = int(Bits(w, 55, 4));
                c1[2] = int(Bits(w, 51, 4));
                c2[0] = int(Bits(w, 47, 4));
                c2[1] = int(Bits(w, 43, 4));
                c2[2] = int(Bits(w, 39, 4));
                // Bit 33 lies between the two parts of the index and is skipped, as it is the
                // differential or opaque bit. Bits 35 and 34 holding 1 and 0 with bit 32 set give
                // 2 << 1 | 1 = 5, a distance of 32.
                distance = kDistances[Bits(w, 35, 2) << 1 | Bits(w, 32, 1)];
            }
            else
            {
                c1[0] = int(Bits(w, 62, 4));
                c1[1] = int(Bits(w, 58, 3) << 1 | Bits(w, 52, 1));
                c1[2] = int(Bits(w, 51, 1) << 3 | Bits(w, 49, 3));
                c2[0] = int(Bits(w, 46, 4));
                c2[1] = int(Bits(w, 42, 4));
                c2[2] = int(Bits(w, 38, 4));
                const int v1 = c1[0] << 8 | c1[1] << 4 | c1[2], v2 = c2[0] << 8 | c2[1] << 4 | c2[2];
                // Only two bits of the index are stored; the lowest comes from the order of the
                // two colours, compared as 12-bit numbers. With bit 34 set and bit 32 clear,
                // colours 0x123 and 0x124 give index 4 and distance 23, while the same two swapped
                // give index 5 and distance 32. The comparison must therefore use the 4-bit
                // values, before they are widened.
                distance = kDistances[Bits(w, 34, 1) << 2 | Bits(w, 32, 1) << 1 | (v1 >= v2 ? 1u : 0u)];
            }
            // Four ready colours that the pixel indices pick from directly. T mode has one colour
            // alone and three along a line through the other; H mode has a pair around each.
            int paint[4][3];
            for (int c = 0; c < 3; ++c)
            {
                const int e1 = Extend(uint32_t(c1[c]), 4), e2 = Extend(uint32_t(c2[c]), 4);
                if (tMode)
                {
                    paint[0][c] = e1;
                    paint[1][c] = Clamp255(e2 + distance);
                    paint[2][c] = e2;
                    paint[3][c] = Clamp255(e2 - distance);
                }
                else
                {
                    paint[0][c] = Clamp255(e1 + distance);
                    paint[1][c] = Clamp255(e1 - distance);
                    paint[2][c] = Clamp255(e2 + distance);
                    paint[3][c] = Clamp255(e2 - distance);
                }
            }
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x)
                {
                    const int index = PixelIndex(w, x, y);
                    uint8_t* p = out.px[y][x];
                    // Transparent pixels are cleared in colour as well as alpha, so the third
                    // paint colour goes unused in a non-opaque block.
                    if (!opaque && index == 2)
                    {
                        p[0] = p[1] = p[2] = p[3] = 0;
                        continue;
                    }
                    p[0] = uint8_t(paint[index][0]);
                    p[1] = uint8_t(paint[index][1]);
                    p[2] = uint8_t(paint[index][2]);
                    p[3] = 255;
                }
            return;
        }
        if (planar)
        {
            // Planar mode stores three colours, at the origin, four pixels to the right and four
            // pixels down, with 6 bits for red and blue and 7 for green. Some fields are split to
            // step over the bits that select the mode.
            const int o[3] = {Extend(Bits(w, 62, 6), 6), Extend(Bits(w, 56, 1) << 6 | Bits(w, 54, 6), 7),
                              Extend(Bits(w, 48, 1) << 5 | Bits(w, 44, 2) << 3 | Bits(w, 41, 3), 6)};
            const int h[3] = {Extend(Bits(w, 38, 5) << 1 | Bits(w, 32, 1), 6), Extend(Bits(w, 31, 7), 7),
                              Extend(Bits(w, 24, 6), 6)};
            const int v[3] = {Extend(Bits(w, 18, 6), 6), Extend(Bits(w, 12, 7), 7), Extend(Bits(w, 5, 6), 6)};
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x)
                {
                    uint8_t* p = out.px[y][x];
                    // A plane through the three colours, in quarters and rounded by the added 2.
                    // With o = 100, h = 140 and v = 100, pixel (3, 0) is (120 + 400 + 2) >> 2 =
                    // 130. The far corner extrapolates and needs the clamp: o = 10 with h = v = 0
                    // gives -18 >> 2 = -5 at (3, 3), stored as 0.
                    for (int c = 0; c < 3; ++c)
                        p[c] = Clamp255((x * (h[c] - o[c]) + y * (v[c] - o[c]) + 4 * o[c] + 2) >> 2);
                    // Planar pixels are opaque in punch-through blocks too; the opaque bit is not
                    // consulted here.
                    p[3] = 255;
                }
            return;
        }
    }

    // Reached only by individual blocks and by differential ones with all three sums in range, so
    // both base colours are valid. Each half has its own modifier table.
    const int tables[2] = {int(Bits(w, 39, 3)), int(Bits(w, 36, 3))};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            // With flip set the halves lie one above the other, otherwise side by side.
            const int sub = flip ? (y >= 2) : (x >= 2);
            const int index = PixelIndex(w, x, y);
            uint8_t* p = out.px[y][x];
            if (!opaque && index == 2)
            {
                p[0] = p[1] = p[2] = p[3] = 0;
                continue;
            }
            // The same modifier goes to all three channels, so it shifts brightness. Table 3 with
            // index 1 adds 42, and a base of 250 is then clamped from 292 to 255. In a non-opaque
            // block index 0 keeps the base colour as it is.
            const int modifier = opaque ? kModifiers[tables[sub]][index] : kModifiersNonOpaque[tables[sub]][index];
            for (int c = 0; c < 3; ++c)
                p[c] = Clamp255(base[sub][c] + modifier);
            p[3] = 255;
        }
}

// One EAC channel into the given byte of every pixel: base + multiplier x modifier, clamped; indices are
// 3 bits each from bit 47 down, pixel (x, y) taking number x * 4 + y.
void DecodeEACChannel(const uint8_t* block, int channel, DecodedBlock& out)
{
    // The header is an 8-bit base, a 4-bit multiplier and a 4-bit table number; the sixteen
    // indices fill the remaining 48 bits.
    const uint64_t w = ReadBigEndian64(block);
    const int base = int(Bits(w, 63, 8));
    const int multiplier = int(Bits(w, 55, 4));
    const int* modifiers = kEACModifiers[Bits(w, 51, 4)];
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y)
        {
            const int n = x * 4 + y;
            // Base 128, multiplier 2 and table 0 give 128 + 2 * 14 = 156 for index 7 and 128 - 2 *
            // 15 = 98 for index 3. A multiplier of 0 gives the base everywhere. The last pixel,
            // number 15, reads bits 2 to 0.
            out.px[y][x][channel] = Clamp255(base + multiplier * modifiers[Bits(w, 47 - 3 * n, 3)]);
        }
}

enum class BlockKind
{
    kETCRGB,
    kETC2PunchThrough,
    kETC2RGBA,
    kEACR,
    kEACRG,
};

enum class PixelWriter
{
    kRGB565,
    kRGBA4444,
    kRGBA32,
    kR8,
    kRG8,
    kChannelsR,  // byte 0 of a 4-byte pixel
    kChannelsRG, // bytes 0 and 1 of a 4-byte pixel
};

// Fills all four channels of out for each kind, which the 2 x 2 averaging relies on since it reads
// every channel.
void DecodeBlock(BlockKind kind, const uint8_t* block, DecodedBlock& out)
{
    switch (kind)
    {
    case BlockKind::kETCRGB:
        DecodeETCColor(block, false, out);
        break;
    case BlockKind::kETC2PunchThrough:
        DecodeETCColor(block, true, out);
        break;
    case BlockKind::kETC2RGBA:
        // Alpha comes first in the block and colour second, but colour must be decoded first: it
        // sets every alpha to 255, which the EAC pass then replaces.
        DecodeETCColor(block + 8, false, out);
        DecodeEACChannel(block, 3, out);
        break;
    case BlockKind::kEACR:
        // The EAC decoder touches a single channel, so the others are cleared here or they would
        // keep values from the previous block.
        std::memset(&out, 0, sizeof(out));
        DecodeEACChannel(block, 0, out);
        break;
    case BlockKind::kEACRG:
        std::memset(&out, 0, sizeof(out));
        DecodeEACChannel(block, 0, out);
        DecodeEACChannel(block + 8, 1, out);
        break;
    }
}

// The step from one source block to the next, which must match what DecodeBlock reads: two 8-byte
// halves for the two larger kinds.
int BlockBytes(BlockKind kind)
{
    return kind == BlockKind::kETC2RGBA || kind == BlockKind::kEACRG ? 16 : 8;
}

// Also sets the destination pitch, so the channel-only writers count as 4 bytes although they
// store fewer.
int PixelBytes(PixelWriter writer)
{
    switch (writer)
    {
    case PixelWriter::kRGB565:
    case PixelWriter::kRGBA4444:
    case PixelWriter::kRG8:
        return 2;
    case PixelWriter::kR8:
        return 1;
    default:
        return 4;
    }
}

// Copied bytewise because the destination need not be aligned for 16-bit access; the value is
// stored in the host's byte order.
inline void StoreU16(uint8_t* p, uint32_t v)
{
    const uint16_t h = uint16_t(v);
    std::memcpy(p, &h, 2);
}

inline void WritePixel(PixelWriter writer, const uint8_t* rgba, uint8_t* p)
{
    switch (writer)
    {
    case PixelWriter::kRGB565:
        // Low bits are dropped without rounding: (255, 128, 0) becomes 31, 32 and 0, packed as
        // 0xFC00.
        StoreU16(p, uint32_t(rgba[0] >> 3) << 11 | uint32_t(rgba[1] >> 2) << 5 | uint32_t(rgba[2] >> 3));
        break;
    case PixelWriter::kRGBA4444:
        // Red takes the top four bits and alpha the lowest: (255, 128, 0, 255) becomes 0xF80F.
        StoreU16(p, uint32_t(rgba[0] >> 4) << 12 | uint32_t(rgba[1] >> 4) << 8 | uint32_t(rgba[2] >> 4) << 4 |
                        uint32_t(rgba[3] >> 4));
        break;
    case PixelWriter::kRGBA32:
        std::memcpy(p, rgba, 4);
        break;
    case PixelWriter::kR8:
    case PixelWriter::kChannelsR:
        p[0] = rgba[0];
        break;
    case PixelWriter::kRG8:
    case PixelWriter::kChannelsRG:
        p[0] = rgba[0];
        p[1] = rgba[1];
        break;
    }
}

void DecompressBlocks(BlockKind kind, PixelWriter writer, const uint8_t* source, uint8_t* destination, int32_t width,
                      int32_t height, int32_t destinationWidth, int32_t destinationHeight)
{
    if (source == nullptr || destination == nullptr || width <= 0 || height <= 0 || destinationWidth <= 0 ||
        destinationHeight <= 0)
        return;
    const int64_t blocksX = (int64_t(width) + 3) / 4, blocksY = (int64_t(height) + 3) / 4;
    const int64_t blockBytes = BlockBytes(kind), pixelBytes = PixelBytes(writer);
    const int64_t pitch = int64_t(destinationWidth) * pixelBytes;
    // One smaller side is enough to select averaging, and it then applies to both axes. An 8 x 8
    // source going into 4 x 4 has each of its four blocks fill 2 x 2 pixels.
    const bool half = destinationWidth < width || destinationHeight < height;
    DecodedBlock block;
    const uint8_t* src = source;
    // The source pointer advances in the loop header, so it moves on even past blocks that write
    // nothing.
    for (int64_t by = 0; by < blocksY; ++by)
        for (int64_t bx = 0; bx < blocksX; ++bx, src += blockBytes)
        {
            DecodeBlock(kind, src, block);
            if (!half)
            {
                // Edge blocks are cut to the image: at width 10 the third block writes min(4, 10 -
                // 8) = 2 columns. Destination pixels beyond width and height are left alone.
                const int64_t columns = std::min<int64_t>(4, width - bx * 4),
                              rows = std::min<int64_t>(4, height - by * 4);
                for (int64_t y = 0; y < rows; ++y)
                {
                    uint8_t* row = destination + (by * 4 + y) * pitch + bx * 4 * pixelBytes;
                    for (int64_t x = 0; x < columns; ++x)
                        WritePixel(writer, block.px[y][x], row + x * pixelBytes);
                }
                continue;
            }
            // One destination pixel per 2 x 2 decoded pixels, inside the destination.
            const int64_t columns = std::min<int64_t>(2, destinationWidth - bx * 2);
            // Like columns, this can be zero or negative for a block past the destination's edge,
            // and the loops then write nothing.
            const int64_t rows = std::min<int64_t>(2, destinationHeight - by * 2);
            for (int64_t y = 0; y < rows; ++y)
            {
                uint8_t* row = destination + (by * 2 + y) * pitch + bx * 2 * pixelBytes;
                for (int64_t x = 0; x < columns; ++x)
                {
                    // Averaged at 8 bits before packing, rounding down: 10, 10, 11 and 12 sum to
                    // 43 and give 10. Alpha is averaged too, so a mix of transparent and opaque
                    // pixels gives a partial alpha.
                    uint8_t mean[4];
                    for (int c = 0; c < 4; ++c)
                        mean[c] = uint8_t((block.px[2 * y][2 * x][c] + block.px[2 * y][2 * x + 1][c] +
                                           block.px[2 * y + 1][2 * x][c] + block.px[2 * y + 1][2 * x + 1][c]) >>
                                          2);
                    WritePixel(writer, mean, row + x * pixelBytes);
                }
            }
        }
}
} // namespace etc_decoding
} // namespace

using etc_decoding::BlockKind;
using etc_decoding::DecompressBlocks;
using etc_decoding::PixelWriter;

void DecompressETCRGBToRGB565(const uint8_t* source, uint8_t* destination, int32_t width, int32_t height,
                              int32_t destinationWidth, int32_t destinationHeight)
{
    DecompressBlocks(BlockKind::kETCRGB, PixelWriter::kRGB565, source, destination, width, height, destinationWidth,
                     destinationHeight);
}

// Alpha is 255 in every pixel, as these blocks are decoded as opaque.
void DecompressETCRGBToRGBA32(const uint8_t* source, uint8_t* destination, int32_t width, int32_t height,
                              int32_t destinationWidth, int32_t destinationHeight)
{
    DecompressBlocks(BlockKind::kETCRGB, PixelWriter::kRGBA32, source, destination, width, height, destinationWidth,
                     destinationHeight);
}

// A transparent pixel is stored as 0x0000, its colour having been cleared with its alpha.
void DecompressETC2PunchThroughToRGBA4444(const uint8_t* source, uint8_t* destination, int32_t width, int32_t height,
                                          int32_t destinationWidth, int32_t destinationHeight)
{
    DecompressBlocks(BlockKind::kETC2PunchThrough, PixelWriter::kRGBA4444, source, destination, width, height,
                     destinationWidth, destinationHeight);
}

void DecompressETC2PunchThroughToRGBA32(const uint8_t* source, uint8_t* destination, int32_t width, int32_t height,
                                        int32_t destinationWidth, int32_t destinationHeight)
{
    DecompressBlocks(BlockKind::kETC2PunchThrough, PixelWriter::kRGBA32, source, destination, width, height,
                     destinationWidth, destinationHeight);
}

// Alpha loses its low four bits here like the colours, so an alpha below 16 becomes 0.
void DecompressETC2RGBAToRGBA4444(const uint8_t* source, uint8_t* destination, int32_t width, int32_t height,
                                  int32_t destinationWidth, int32_t destinationHeight)
{
    DecompressBlocks(BlockKind::kETC2RGBA, PixelWriter::kRGBA4444, source, destination, width, height, destinationWidth,
                     destinationHeight);
}

void DecompressETC2RGBAToRGBA32(const uint8_t* source, uint8_t* destination, int32_t width, int32_t height,
                                int32_t destinationWidth, int32_t destinationHeight)
{
    DecompressBlocks(BlockKind::kETC2RGBA, PixelWriter::kRGBA32, source, destination, width, height, destinationWidth,
                     destinationHeight);
}

void DecompressEACRToR8(const uint8_t* source, uint8_t* destination, int32_t width, int32_t height,
                        int32_t destinationWidth, int32_t destinationHeight)
{
    DecompressBlocks(BlockKind::kEACR, PixelWriter::kR8, source, destination, width, height, destinationWidth,
                     destinationHeight);
}

// Only byte 0 of each pixel is written; the other three keep what the caller had there.
void DecompressEACRToRGBA32(const uint8_t* source, uint8_t* destination, int32_t width, int32_t height,
                            int32_t destinationWidth, int32_t destinationHeight)
{
    DecompressBlocks(BlockKind::kEACR, PixelWriter::kChannelsR, source, destination, width, height, destinationWidth,
                     destinationHeight);
}

void DecompressEACRGToRG8(const uint8_t* source, uint8_t* destination, int32_t width, int32_t height,
                          int32_t destinationWidth, int32_t destinationHeight)
{
    DecompressBlocks(BlockKind::kEACRG, PixelWriter::kRG8, source, destination, width, height, destinationWidth,
                     destinationHeight);
}

// Bytes 2 and 3 of each pixel are left as they were, so a caller that needs blue or alpha must set
// them itself.
void DecompressEACRGToRGBA32(const uint8_t* source, uint8_t* destination, int32_t width, int32_t height,
                             int32_t destinationWidth, int32_t destinationHeight)
{
    DecompressBlocks(BlockKind::kEACRG, PixelWriter::kChannelsRG, source, destination, width, height, destinationWidth,
                     destinationHeight);
}
