#include "Runtime/Graphics/TextureDecompressionPVRTC.h"

#include <algorithm>
#include <cstring>

namespace
{
// A colour of 5-bit red, green and blue and 4-bit alpha.
struct Colour
{
    int r, g, b, a;
};

struct Block
{
    uint32_t modulation;
    uint32_t colours;
};

int Widen4To5(int v)
{
    return (v << 1) | (v >> 3);
}

// The low colour (its lowest bit is the mode bit and one bit less of blue is stored): the missing low bits of
// blue repeat its top bits, b3 b2 b1 b0 b3 when opaque and b2 b1 b0 b2 b1 when translucent.
Colour LowColour(uint32_t word)
{
    const uint32_t c = word & 0xFFFFu;
    if ((c & 0x8000u) != 0)
    {
        const int blue = int((c >> 1) & 0xF);
        return {int((c >> 10) & 0x1F), int((c >> 5) & 0x1F), Widen4To5(blue), 0xF};
    }
    const int blue3 = int((c >> 1) & 0x7);
    return {Widen4To5(int((c >> 8) & 0xF)), Widen4To5(int((c >> 4) & 0xF)), (blue3 << 2) | (blue3 >> 1),
            int((c >> 12) & 0x7) << 1};
}

Colour HighColour(uint32_t word)
{
    const uint32_t c = word >> 16;
    if ((c & 0x8000u) != 0)
        return {int((c >> 10) & 0x1F), int((c >> 5) & 0x1F), int(c & 0x1F), 0xF};
    return {Widen4To5(int((c >> 8) & 0xF)), Widen4To5(int((c >> 4) & 0xF)), Widen4To5(int(c & 0xF)),
            int((c >> 12) & 0x7) << 1};
}

// Block (x, y) in the twiddled order: the bits of y and x interleaved (y in the lower place) up to the smaller
// grid side, the remaining high bits of the larger coordinate after them.
uint32_t MortonIndex(uint32_t blocksX, uint32_t blocksY, uint32_t x, uint32_t y)
{
    const uint32_t smaller = std::min(blocksX, blocksY);
    uint32_t index = 0, bit = 1, place = 1, shift = 0;
    while (bit < smaller)
    {
        if ((y & bit) != 0)
            index |= place;
        if ((x & bit) != 0)
            index |= place << 1;
        bit <<= 1;
        place <<= 2;
        ++shift;
    }
    const uint32_t rest = (blocksY < blocksX ? x : y) >> shift;
    return index | (rest << (2 * shift));
}

const int kWeights[4] = {0, 3, 5, 8};

class PVRTCImage
{
public:
    PVRTCImage(const uint8_t* source, int32_t width, int32_t height, bool twoBits)
        : m_Source(source), m_TwoBits(twoBits), m_BlockWidth(twoBits ? 8 : 4)
    {
        m_BlocksX = uint32_t(std::max(2, width / m_BlockWidth));
        m_BlocksY = uint32_t(std::max(2, height / 4));
    }

    Block At(int bx, int by) const
    {
        const uint32_t x = uint32_t((bx % int(m_BlocksX) + int(m_BlocksX)) % int(m_BlocksX));
        const uint32_t y = uint32_t((by % int(m_BlocksY) + int(m_BlocksY)) % int(m_BlocksY));
        Block block;
        const uint8_t* bytes = m_Source + size_t(MortonIndex(m_BlocksX, m_BlocksY, x, y)) * 8;
        std::memcpy(&block.modulation, bytes, 4);
        std::memcpy(&block.colours, bytes + 4, 4);
        return block;
    }

    // The weight in eighths of the pixel; punchThrough is set where the pixel is transparent.
    int Weight(int px, int py, bool& punchThrough) const
    {
        punchThrough = false;
        const int bx = FloorDiv(px, m_BlockWidth), by = FloorDiv(py, 4);
        const Block block = At(bx, by);
        const int x = px - bx * m_BlockWidth, y = py - by * 4;
        const bool modeBit = (block.colours & 1u) != 0;
        if (!m_TwoBits)
        {
            const int index = int((block.modulation >> (2 * (y * 4 + x))) & 3u);
            if (!modeBit)
                return kWeights[index];
            punchThrough = index == 2;
            return index == 0 ? 0 : index == 3 ? 8 : 4;
        }
        if (!modeBit)
            return ((block.modulation >> (y * 8 + x)) & 1u) != 0 ? 8 : 0;
        int mode = 0;
        const uint32_t stored = StoredBits(block.modulation, mode);
        if (((x ^ y) & 1) == 0)
            return kWeights[(stored >> (2 * (y * 4 + x / 2))) & 3u];
        const int left = StoredWeight(px - 1, py), right = StoredWeight(px + 1, py);
        const int below = StoredWeight(px, py - 1), above = StoredWeight(px, py + 1);
        if (mode == 1)
            return (left + right + below + above + 2) >> 2;
        if (mode == 2)
            return (left + right + 1) >> 1;
        return (below + above + 1) >> 1;
    }

    void Decode(uint8_t* destination, int32_t width, int32_t height, int32_t destinationWidth,
                int32_t destinationHeight) const
    {
        const int bw = m_BlockWidth, bh = 4;
        const int scale = bw * bh;
        for (int py = 0; py < std::min(height, destinationHeight); ++py)
            for (int px = 0; px < std::min(width, destinationWidth); ++px)
            {
                const int gx = px - bw / 2, gy = py - bh / 2;
                const int bx = FloorDiv(gx, bw), by = FloorDiv(gy, bh);
                const int fx = gx - bx * bw, fy = gy - by * bh;
                const Block p = At(bx, by), q = At(bx + 1, by), r = At(bx, by + 1), s = At(bx + 1, by + 1);
                const int wp = (bw - fx) * (bh - fy), wq = fx * (bh - fy), wr = (bw - fx) * fy, ws = fx * fy;
                const auto blend = [&](Colour (*unpack)(uint32_t))
                {
                    const Colour cp = unpack(p.colours), cq = unpack(q.colours), cr = unpack(r.colours),
                                 cs = unpack(s.colours);
                    Colour c = {cp.r * wp + cq.r * wq + cr.r * wr + cs.r * ws,
                                cp.g * wp + cq.g * wq + cr.g * wr + cs.g * ws,
                                cp.b * wp + cq.b * wq + cr.b * wr + cs.b * ws,
                                cp.a * wp + cq.a * wq + cr.a * wr + cs.a * ws};
                    // To 8 bits: scale 16 (4 bits a pixel) or 32 (2 bits a pixel) over 5- and 4-bit channels.
                    const int shift = scale == 16 ? 1 : 2;
                    c.r >>= shift;
                    c.g >>= shift;
                    c.b >>= shift;
                    if (scale == 32)
                        c.a >>= 1;
                    c.r += c.r >> 5;
                    c.g += c.g >> 5;
                    c.b += c.b >> 5;
                    c.a += c.a >> 4;
                    return c;
                };
                const Colour low = blend(&LowColour), high = blend(&HighColour);
                bool punchThrough = false;
                const int weight = Weight(px, py, punchThrough);
                uint8_t* out = destination + (size_t(py) * size_t(destinationWidth) + size_t(px)) * 4;
                out[0] = uint8_t(((high.r - low.r) * weight + low.r * 8) >> 3);
                out[1] = uint8_t(((high.g - low.g) * weight + low.g * 8) >> 3);
                out[2] = uint8_t(((high.b - low.b) * weight + low.b * 8) >> 3);
                out[3] = punchThrough ? 0 : uint8_t(((high.a - low.a) * weight + low.a * 8) >> 3);
            }
    }

private:
    static int FloorDiv(int value, int divisor) { return value >= 0 ? value / divisor : -((-value + divisor - 1) / divisor); }

    // The stored values of an interpolated 2-bit block and its fill mode: 1 from all four neighbours, 2 from the
    // horizontal pair, 3 from the vertical pair.
    static uint32_t StoredBits(uint32_t modulation, int& mode)
    {
        mode = 1;
        if ((modulation & 1u) != 0)
        {
            mode = (modulation & (1u << 20)) != 0 ? 3 : 2;
            if ((modulation & (1u << 21)) != 0)
                modulation |= 1u << 20;
            else
                modulation &= ~(1u << 20);
        }
        if ((modulation & 2u) != 0)
            modulation |= 1u;
        else
            modulation &= ~1u;
        return modulation;
    }

    // The weight a neighbour stores: its own value in an interpolated block, its bit in a direct one.
    int StoredWeight(int px, int py) const
    {
        const int bx = FloorDiv(px, m_BlockWidth), by = FloorDiv(py, 4);
        const Block block = At(bx, by);
        const int x = px - bx * m_BlockWidth, y = py - by * 4;
        if ((block.colours & 1u) == 0)
            return ((block.modulation >> (y * 8 + x)) & 1u) != 0 ? 8 : 0;
        int mode = 0;
        return kWeights[(StoredBits(block.modulation, mode) >> (2 * (y * 4 + x / 2))) & 3u];
    }

    const uint8_t* m_Source;
    bool m_TwoBits;
    int m_BlockWidth;
    uint32_t m_BlocksX = 2;
    uint32_t m_BlocksY = 2;
};
} // namespace

size_t GetPVRTCSourceSize(int32_t width, int32_t height, bool twoBitsPerPixel)
{
    const int32_t blocksX = std::max(2, width / (twoBitsPerPixel ? 8 : 4));
    const int32_t blocksY = std::max(2, height / 4);
    return size_t(blocksX) * size_t(blocksY) * 8;
}

void DecompressPVRTC(const uint8_t* source, uint8_t* destination, int32_t width, int32_t height,
                     int32_t destinationWidth, int32_t destinationHeight, bool twoBitsPerPixel)
{
    if (width <= 0 || height <= 0 || destinationWidth <= 0 || destinationHeight <= 0)
        return;
    // The twiddled order covers a grid of powers of two only: another grid would index past the blocks.
    const auto powerOfTwo = [](int32_t n) { return (n & (n - 1)) == 0; };
    if (!powerOfTwo(std::max(2, width / (twoBitsPerPixel ? 8 : 4))) || !powerOfTwo(std::max(2, height / 4)))
        return;
    PVRTCImage(source, width, height, twoBitsPerPixel)
        .Decode(destination, width, height, destinationWidth, destinationHeight);
}
