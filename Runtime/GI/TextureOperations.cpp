/*
 * Fills the empty texels of an image from their drawn neighbours, halves images by averaging, and
 * moves a leading alpha byte to the end. The algorithms are templates over a layout type, Bytes or
 * Halves, which supplies the reading, writing, copying and averaging of channels; the functions at
 * the end bind them to one layout. DilateAndDownsample chains the steps: it copies the input into
 * one of two work buffers, lets each dilation pass read one and write the other, halves the result
 * in place and copies it out. Dilation comes before halving because the chart mask is indexed at
 * full resolution.
 */
#include "Runtime/GI/TextureOperations.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Math/Half.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <utility>

namespace
{
namespace texture_operations
{
// Work buffers under this size live on the stack.
constexpr size_t kStackBufferBytes = 2000;

// Half floats of the GI images: NaN becomes infinity (of its sign), unlike the vertex packer, which keeps it.
uint16_t ToGIHalf(float value)
{
    // 0x7C00 and 0xFC00 are the half-precision infinities: all exponent bits set, mantissa zero.
    if (std::isnan(value))
        return std::signbit(value) ? 0xFC00 : 0x7C00;
    return FloatToHalf(value);
}

// Byte channels as floats (byte / 255), looked up: the dilation reads up to 36 of them per empty texel.
struct ByteValues
{
    float values[256];
    // The values() initialiser is needed for a constexpr constructor before C++20, which must
    // leave no member uninitialised.
    constexpr ByteValues() : values()
    {
        for (int i = 0; i < 256; ++i)
            values[i] = float(i) / 255.0f;
    }
};
// Built at compile time, so it does not depend on the order in which static objects are
// initialised.
constexpr ByteValues kByteValues;

// Layout policy for four-byte texels. The templates reach texel data through these members, so
// another layout has to offer the same names.
struct Bytes
{
    typedef uint8_t Channel;
    static float Read(Channel c) { return kByteValues.values[c]; }
    // The cast drops the fraction after clamping: 0.5 gives 127.5 and is stored as 127, and 1.2 is
    // stored as 255.
    static Channel Write(float v) { return Channel(std::min(255.0f, std::max(0.0f, v * 255.0f))); }
    static bool IsDrawn(const Channel* texel) { return texel[3] != 0; }
    static void Copy(const Channel* from, Channel* to) { std::memcpy(to, from, 4); }
    static Channel Mean(Channel a, Channel b, Channel c, Channel d)
    {
        // The shift rounds down: 255, 255, 255 and 254 add up to 1019 and give 254.
        return Channel((uint32_t(a) + uint32_t(b) + uint32_t(c) + uint32_t(d)) >> 2);
    }
};

struct Halves
{
    typedef uint16_t Channel;
    static float Read(Channel c) { return HalfToFloat(c); }
    static Channel Write(float v) { return ToGIHalf(v); }
    // Compared as floats so that negative zero (0x8000) also counts as empty, which a test of the
    // raw bits would miss.
    static bool IsDrawn(const Channel* texel) { return HalfToFloat(texel[3]) != 0.0f; }
    static void Copy(const Channel* from, Channel* to) { std::memcpy(to, from, 8); }
    static Channel Mean(Channel a, Channel b, Channel c, Channel d)
    {
        return ToGIHalf((HalfToFloat(a) + HalfToFloat(b) + HalfToFloat(c) + HalfToFloat(d)) * 0.25f);
    }
};

// The running sums of one empty texel's drawn neighbours.
struct NeighbourSums
{
    float colour[3] = {0.0f, 0.0f, 0.0f};
    float alpha = 0.0f;
    int32_t count = 0;

    // Colour is weighted by alpha, so faint neighbours contribute little. Two neighbours with red
    // 1.0 at alpha 1.0 and red 0.2 at alpha 0.25 sum to 1.05 over 1.25, so Write stores red 0.84
    // and alpha 1.25 / 2 = 0.625.
    template <class Layout> void Add(const typename Layout::Channel* n)
    {
        const float a = Layout::Read(n[3]);
        // This also drops the empty centre texel, which both callers pass in along with its
        // neighbours.
        if (a == 0.0f)
            return;
        ++count;
        alpha += a;
        for (int c = 0; c < 3; ++c)
            colour[c] += Layout::Read(n[c]) * a;
    }
    // Not written without a drawn neighbour.
    template <class Layout> void Write(typename Layout::Channel* out) const
    {
        // The destination keeps what it held before, so its earlier contents matter to the caller.
        if (count == 0)
            return;
        for (int c = 0; c < 3; ++c)
            out[c] = Layout::Write(colour[c] / alpha);
        out[3] = Layout::Write(alpha / float(count));
    }
};

// Texel (x, y) anywhere in the image: copied when drawn, else the alpha-weighted mean colour and the mean alpha of
// the drawn neighbours of its chart inside the image, not written when there are none.
template <class Layout>
void DilateTexel(const typename Layout::Channel* source, typename Layout::Channel* destination, int32_t x, int32_t y,
                 int32_t width, int32_t height, int32_t stride, const uint32_t* chartMask)
{
    typedef typename Layout::Channel Channel;
    // Widened before multiplying, so the product is not limited to 32 bits. The same index serves
    // the image and the mask.
    const size_t index = size_t(y) * size_t(stride) + size_t(x);
    const Channel* texel = source + 4 * index;
    if (Layout::IsDrawn(texel))
    {
        Layout::Copy(texel, destination + 4 * index);
        return;
    }
    NeighbourSums sums;
    // Clamping shrinks the window at the borders: texel (0, 0) of a 4 x 4 image visits columns 0
    // to 1 and rows 0 to 1, and in an image one texel wide both column bounds are 0.
    const int32_t y0 = std::max(y - 1, 0), y1 = std::min(y + 1, height - 1);
    const int32_t x0 = std::max(x - 1, 0), x1 = std::min(x + 1, width - 1);
    for (int32_t ny = y0; ny <= y1; ++ny)
        for (int32_t nx = x0; nx <= x1; ++nx)
        {
            const size_t neighbour = size_t(ny) * size_t(stride) + size_t(nx);
            if (chartMask == nullptr || chartMask[neighbour] == chartMask[index])
                sums.Add<Layout>(source + 4 * neighbour);
        }
    sums.Write<Layout>(destination + 4 * index);
}

// Rows 1 to height - 2, columns 1 to width - 2: all nine neighbours lie inside, in the order the clamped form
// visits them (row above, own row, row below; left to right), so both sum alike.
template <class Layout, bool Masked>
void DilateInterior(const typename Layout::Channel* source, typename Layout::Channel* destination, int32_t width,
                    int32_t height, int32_t stride, const uint32_t* chartMask)
{
    typedef typename Layout::Channel Channel;
    const ptrdiff_t row = ptrdiff_t(stride);
    // Signed, because half of them point backwards. With a stride of 8 they are -9, -8, -7, -1, 0,
    // 1, 7, 8 and 9.
    const ptrdiff_t offsets[9] = {-row - 1, -row, -row + 1, -1, 0, 1, row - 1, row, row + 1};
    for (int32_t y = 1; y < height - 1; ++y)
    {
        const size_t first = size_t(y) * size_t(stride);
        // Images narrower than three texels have no interior: for width 1 the bound equals first,
        // and for width 2 it equals first + 1, so the loop does not run.
        for (size_t index = first + 1; index < first + size_t(width) - 1; ++index)
        {
            const Channel* texel = source + 4 * index;
            if (Layout::IsDrawn(texel))
            {
                Layout::Copy(texel, destination + 4 * index);
                continue;
            }
            NeighbourSums sums;
            for (const ptrdiff_t offset : offsets)
            {
                const ptrdiff_t neighbour = ptrdiff_t(index) + offset;
                // Masked is a template argument, so the unmasked form never reads chartMask, which
                // is null there, and spends no test on it per neighbour.
                if (!Masked || chartMask[neighbour] == chartMask[index])
                    sums.Add<Layout>(source + 4 * neighbour);
            }
            sums.Write<Layout>(destination + 4 * index);
        }
    }
}

// The interior without bounds tests, then the texels of the outer rows and columns with theirs.
template <class Layout>
void DilatePass(typename Layout::Channel*& source, typename Layout::Channel*& destination, int32_t width,
                int32_t height, int32_t stride, const uint32_t* chartMask)
{
    if (width > 0 && height > 0)
    {
        if (chartMask != nullptr)
            DilateInterior<Layout, true>(source, destination, width, height, stride, chartMask);
        else
            DilateInterior<Layout, false>(source, destination, width, height, stride, nullptr);
        // The first and last rows include the corners, which is why the column loop below starts
        // at 1 and stops before height - 1. In a 4 x 3 image the interior covers 2 texels, this
        // loop 8 and the columns 2, which makes 12. The tests for height and width above 1 keep a
        // single row or column from being processed twice.
        for (int32_t x = 0; x < width; ++x)
        {
            DilateTexel<Layout>(source, destination, x, 0, width, height, stride, chartMask);
            if (height > 1)
                DilateTexel<Layout>(source, destination, x, height - 1, width, height, stride, chartMask);
        }
        for (int32_t y = 1; y < height - 1; ++y)
        {
            DilateTexel<Layout>(source, destination, 0, y, width, height, stride, chartMask);
            if (width > 1)
                DilateTexel<Layout>(source, destination, width - 1, y, width, height, stride, chartMask);
        }
    }
    // Both pointers are references, so the caller's variables change places too, even for an empty
    // image.
    std::swap(source, destination);
}

// Halves the image in place; output texel (x, y) lies at or before the first texel it reads, so in order.
template <class Layout> void Downsample(typename Layout::Channel* pixels, int32_t width, int32_t height, int32_t stride)
{
    typedef typename Layout::Channel Channel;
    const int32_t outWidth = width / 2, outHeight = height / 2, outStride = stride / 2;
    for (int32_t y = 0; y < outHeight; ++y)
        for (int32_t x = 0; x < outWidth; ++x)
        {
            // With a stride of 8, output texel (1, 1) is written at index 5 and reads indices 18,
            // 19, 26 and 27. Going through the rows in ascending order therefore overwrites only
            // texels that are no longer needed.
            const Channel* a = pixels + 4 * (size_t(2 * y) * size_t(stride) + size_t(2 * x));
            const Channel* c = a + 4 * size_t(stride);
            Channel* out = pixels + 4 * (size_t(y) * size_t(outStride) + size_t(x));
            // For texel (0, 0) the output is also the first input. This still works, because each
            // channel reads its four inputs before it is stored and the later channels are
            // untouched.
            for (int k = 0; k < 4; ++k)
                out[k] = Layout::Mean(a[k], a[4 + k], c[k], c[4 + k]);
        }
}

// Two work buffers of `bytes` each, on the stack when small: the first for the image's copy, the second zeroed
// (texels no pass writes stay empty).
class WorkBuffers
{
public:
    explicit WorkBuffers(size_t bytes)
    {
        // The limit is exclusive and applies to each buffer: 499 four-byte texels take 1996 bytes
        // and stay on the stack, while 500 take 2000 and are allocated.
        if (bytes < kStackBufferBytes)
        {
            m_First = m_StackFirst;
            m_Second = m_StackSecond;
        }
        else
        {
            m_First = static_cast<uint8_t*>(AllocateWithLabel(bytes, 16, kMemTempAlloc, 0, __FILE__, __LINE__));
            m_Second = static_cast<uint8_t*>(AllocateWithLabel(bytes, 16, kMemTempAlloc, 0, __FILE__, __LINE__));
        }
        // Only the second buffer is cleared, because the caller overwrites the whole first one
        // with the image.
        std::memset(m_Second, 0, bytes);
    }
    ~WorkBuffers()
    {
        // Both buffers come from the same source, so comparing the first one tells whether there
        // is anything to free.
        if (m_First != m_StackFirst)
        {
            FreeWithLabel(m_First, kMemTempAlloc);
            FreeWithLabel(m_Second, kMemTempAlloc);
        }
    }
    // A copy would hold pointers into the arrays of the object it was copied from, or free the
    // same allocations again.
    WorkBuffers(const WorkBuffers&) = delete;
    WorkBuffers& operator=(const WorkBuffers&) = delete;

    uint8_t* First() { return m_First; }
    uint8_t* Second() { return m_Second; }

private:
    uint8_t* m_First;
    uint8_t* m_Second;
    // Aligned like the allocated buffers, which also suits the cast to 16-bit channels.
    alignas(16) uint8_t m_StackFirst[kStackBufferBytes];
    alignas(16) uint8_t m_StackSecond[kStackBufferBytes];
};

template <class Layout>
void DilateAndDownsample(const typename Layout::Channel* image, int32_t width, int32_t height, int32_t downsampleSteps,
                         int32_t dilationPasses, typename Layout::Channel* output, const uint32_t* chartMask)
{
    typedef typename Layout::Channel Channel;
    if (image == nullptr || output == nullptr || width <= 0 || height <= 0)
        return;
    const size_t texelBytes = 4 * sizeof(Channel);
    const size_t bytes = size_t(width) * size_t(height) * texelBytes;
    WorkBuffers buffers(bytes);
    Channel* current = reinterpret_cast<Channel*>(buffers.First());
    Channel* other = reinterpret_cast<Channel*>(buffers.Second());
    // The passes work on this copy, so the caller's image is not modified.
    std::memcpy(current, image, bytes);
    // DilatePass swaps the two pointers, so current names the latest result after each pass,
    // whether their number is odd or even. With no passes it is still the plain copy.
    for (int32_t pass = 0; pass < dilationPasses; ++pass)
        DilatePass<Layout>(current, other, width, height, width, chartMask);
    int32_t stride = width;
    // Stride and width start equal and are halved together, so the rows stay packed. A 5 x 4 image
    // becomes 2 x 2 and then 1 x 1; a further step leaves 0 x 0, and nothing is copied out.
    for (int32_t step = 0; step < downsampleSteps; ++step)
    {
        Downsample<Layout>(current, width, height, stride);
        width /= 2;
        height /= 2;
        stride /= 2;
    }
    // Rows of the final image lie `stride` texels apart, which is its width.
    std::memcpy(output, current, size_t(width) * size_t(height) * texelBytes);
}
} // namespace texture_operations
} // namespace

void ConvertARGBToRGBA(uint8_t* pixels, int32_t width, int32_t height)
{
    if (pixels == nullptr || width <= 0 || height <= 0)
        return;
    const size_t count = size_t(width) * size_t(height);
    for (size_t i = 0; i < count; ++i)
    {
        uint8_t* texel = pixels + 4 * i;
        // Saved first, because the shift overwrites byte 0. Moving the others in ascending order
        // reads each one before it is replaced: 10, 20, 30, 40 becomes 20, 30, 40, 10.
        const uint8_t alpha = texel[0];
        texel[0] = texel[1];
        texel[1] = texel[2];
        texel[2] = texel[3];
        texel[3] = alpha;
    }
}

void DilatePass8(uint8_t*& source, uint8_t*& destination, int32_t width, int32_t height, int32_t stride,
                 const uint32_t* chartMask)
{
    texture_operations::DilatePass<texture_operations::Bytes>(source, destination, width, height, stride, chartMask);
}

void DilatePassHalf(uint16_t*& source, uint16_t*& destination, int32_t width, int32_t height, int32_t stride,
                    const uint32_t* chartMask)
{
    texture_operations::DilatePass<texture_operations::Halves>(source, destination, width, height, stride, chartMask);
}

void Downsample8(uint8_t* pixels, int32_t width, int32_t height, int32_t stride)
{
    texture_operations::Downsample<texture_operations::Bytes>(pixels, width, height, stride);
}

void DownsampleHalf(uint16_t* pixels, int32_t width, int32_t height, int32_t stride)
{
    texture_operations::Downsample<texture_operations::Halves>(pixels, width, height, stride);
}

void DilateAndDownsample8(const uint8_t* image, int32_t width, int32_t height, int32_t downsampleSteps,
                          int32_t dilationPasses, uint8_t* output, const uint32_t* chartMask)
{
    texture_operations::DilateAndDownsample<texture_operations::Bytes>(image, width, height, downsampleSteps,
                                                                       dilationPasses, output, chartMask);
}

void DilateAndDownsampleHalf(const uint16_t* image, int32_t width, int32_t height, int32_t downsampleSteps,
                             int32_t dilationPasses, uint16_t* output, const uint32_t* chartMask)
{
    texture_operations::DilateAndDownsample<texture_operations::Halves>(image, width, height, downsampleSteps,
                                                                        dilationPasses, output, chartMask);
}
