// Fuzzes what texture data from files goes through on the CPU: random sizes, formats and block bytes
// through the PVRTC, ETC, ETC2, EAC and ASTC decoders (full and half size), the block-row copy, the alpha-block
// expanders and the edge padding; then the same bytes as pixels of an image through the blitter (copies with
// conversion, the four blit modes, offset and flipped blits, clears, re-formatting and mip chains).
// Every buffer is exactly as large as the routine may touch, so a write past it is caught. An empty corpus is
// seeded with the sample splash picture encoded to ASTC blocks of several sizes by the ASTC codec library.

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/TextureBlockUtilities.h"
#include "Runtime/Graphics/TextureDecompression.h"
#include "Runtime/Graphics/TextureDecompressionPVRTC.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Tests/Fuzz/FuzzCorpus.h"
#include "Tests/Fuzz/FuzzPicture.h"

#include <astcenc.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Reads the input front to back; past its end every value is 0.
class FuzzInput
{
public:
    FuzzInput(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}
    uint8_t Byte() { return m_At < m_Size ? m_Data[m_At++] : 0; }
    int32_t Range(int32_t low, int32_t high) { return low + int32_t(Byte() % uint32_t(high - low + 1)); }
    template <size_t N> uint32_t Pick(const uint32_t (&values)[N]) { return values[Byte() % N]; }
    // n bytes: the rest of the input, repeated (zeros when there is none).
    std::vector<uint8_t> Bytes(size_t n)
    {
        std::vector<uint8_t> out(n, 0);
        const size_t rest = m_Size - m_At;
        for (size_t i = 0; rest != 0 && i < n; ++i)
            out[i] = m_Data[m_At + i % rest];
        return out;
    }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_At = 0;
};

size_t BlockCount(int32_t n, int32_t b)
{
    return n > 0 ? size_t((n + b - 1) / b) : 0;
}

// Bytes of a destination pixel the decompressor writes for that pair.
size_t DecodedPixelBytes(uint32_t source, uint32_t destination)
{
    if (source == 41 || source == 43)
        return destination == 63 ? 1 : destination == 62 ? 2 : 4;
    return GetBytesFromTextureFormat(destination);
}

bool IsASTC(uint32_t format)
{
    return (format >= 48 && format <= 53) || (format >= 66 && format <= 71);
}

// Bytes of whole source blocks a width x height image of the format holds.
size_t SourceBytes(uint32_t source, int32_t width, int32_t height)
{
    if (source >= 30 && source <= 33)
        return width > 0 && height > 0 ? GetPVRTCSourceSize(width, height, source <= 31) : 0;
    if (IsASTC(source))
    {
        static const int32_t kBlockSizes[6] = {4, 5, 6, 8, 10, 12};
        const int32_t b = kBlockSizes[source - (source >= 66 ? 66 : 48)];
        return BlockCount(width, b) * BlockCount(height, b) * 16;
    }
    return BlockCount(width, 4) * BlockCount(height, 4) * (source == 43 || source == 47 ? 16 : 8);
}

void FuzzDecoders(FuzzInput& in)
{
    static const uint32_t kSources[] = {34, 41, 43, 45, 46, 47, 42, 54, 30, 31, 32, 33, 48, 50, 53, 66, 69, 71, 10};
    static const uint32_t kDestinations[] = {4, 7, 13, 62, 63, 5, 20, 1, 10};
    const uint32_t source = in.Pick(kSources), destination = in.Pick(kDestinations);
    const int32_t width = in.Range(0, 40), height = in.Range(0, 40);
    // Full size, or smaller (the half-size walk), in each direction.
    const int32_t destinationWidth = in.Byte() & 1 ? width : in.Range(0, width);
    const int32_t destinationHeight = in.Byte() & 1 ? height : in.Range(0, height);
    const std::vector<uint8_t> blocks = in.Bytes(SourceBytes(source, width, height) + 1);
    const size_t pixelBytes = DecodedPixelBytes(source, destination);
    std::vector<uint8_t> out(size_t(destinationWidth) * size_t(destinationHeight) * pixelBytes);
    DecompressNativeTextureFormat(source, destination, width, height, blocks.data(), destinationWidth,
                                  destinationHeight, out.empty() ? nullptr : out.data());
}

void FuzzBlockUtilities(FuzzInput& in)
{
    const uint32_t format = in.Byte() % 80;
    const int32_t b = GetBlockCopyDimension(format);
    const size_t blockBytes =
        format == 10 || format == 26 || format == 34 || format == 41 || format == 42 || format == 45 || format == 46
            ? 8
            : 16;
    const int32_t sw = in.Range(-2, 60), sh = in.Range(-2, 60), dw = in.Range(-2, 60), dh = in.Range(-2, 60);
    const std::vector<uint8_t> source = in.Bytes(BlockCount(sw, b) * BlockCount(sh, b) * blockBytes + 1);
    std::vector<uint8_t> surface(BlockCount(dw, b) * BlockCount(dh, b) * blockBytes + 1);
    CopyBlockRows(format, source.data(), sw, sh, surface.data(), dw, dh, in.Byte() & 1);

    const int32_t ew = in.Range(0, 40), eh = in.Range(0, 40), edw = in.Range(0, 40);
    const std::vector<uint8_t> eight = in.Bytes(BlockCount(ew, 4) * BlockCount(eh, 4) * 8 + 1);
    std::vector<uint8_t> expanded(BlockCount(edw, 4) * BlockCount(eh, 4) * 16 + 1);
    if (in.Byte() & 1)
        ExpandDXT1ToDXT5(eight.data(), ew, eh, expanded.data(), edw);
    else
        ExpandETCToETC2RGBA(eight.data(), ew, eh, expanded.data(), edw);
}

const uint32_t kImageFormats[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,    13,   14,   15, 16, 17,
                                  18, 19, 20, 21, 22, 23, 62, 63, 1000, 1002, 1001, 10, 0};

void FillFrom(FuzzInput& in, Image& image)
{
    if (image.GetImageData() == nullptr)
        return;
    const size_t row = size_t(image.GetWidth()) * GetBytesFromTextureFormat(image.GetFormat());
    const std::vector<uint8_t> bytes = in.Bytes(row * size_t(image.GetHeight()));
    for (int32_t y = 0; y < image.GetHeight(); ++y)
        std::memcpy(image.GetRowPtr(y), bytes.data() + row * size_t(y), row);
}

void FuzzImages(FuzzInput& in)
{
    Image source(in.Range(0, 24), in.Range(0, 24), in.Pick(kImageFormats));
    FillFrom(in, source);
    Image destination(in.Range(0, 24), in.Range(0, 24), in.Pick(kImageFormats));
    destination.BlitImage(source, in.Range(0, 4));
    destination.BlitImageAt(in.Range(-30, 30), in.Range(-30, 30), source);
    destination.BlitImageAtFlipped(in.Range(-30, 30), in.Range(-30, 30), source);
    BlitImageInternal(destination, 0, 0, source, false, in.Range(0, 3), true);
    destination.ClearImage(ColorRGBA32(in.Byte(), in.Byte(), in.Byte(), in.Byte()), in.Range(0, 3));
    destination.FlipVertically();
    PadImageEdges(destination, in.Range(-2, 30), in.Range(-2, 30));
    const ImageReference sub =
        source.GetSubImage(in.Range(-30, 30), in.Range(-30, 30), in.Range(-5, 30), in.Range(-5, 30));
    destination.BlitImage(sub, in.Range(0, 3));
    destination.Reformat(in.Range(0, 24), in.Range(0, 24), in.Pick(kImageFormats), in.Range(0, 3));
    Image copy;
    copy.CopyFrom(destination, in.Byte() & 1);

    // A mip chain of level 0 from the input and every level after it.
    const uint32_t format = in.Pick(kImageFormats);
    const int32_t width = in.Range(0, 20), height = in.Range(0, 20), depth = in.Range(1, 5);
    const size_t bpp = GetBytesFromTextureFormat(format);
    size_t bytes = 0;
    for (int32_t w = width, h = height, d = depth;; w = w > 1 ? w / 2 : 1, h = h > 1 ? h / 2 : 1, d = d > 1 ? d / 2 : 1)
    {
        bytes += size_t(w) * size_t(h) * size_t(d) * bpp;
        if (w <= 1 && h <= 1 && d <= 1)
            break;
    }
    std::vector<uint8_t> chain = in.Bytes(bytes + 1);
    chain.resize(bytes);
    GenerateMipLevels(chain.empty() ? nullptr : chain.data(), width, height, depth, format);
}

// The pixels in ASTC blocks of the given size, as the codec's encoder writes them; empty when it fails.
std::vector<uint8_t> EncodeASTC(std::vector<uint8_t>& pixels, unsigned size, unsigned block)
{
    astcenc_config config;
    if (astcenc_config_init(ASTCENC_PRF_LDR, block, block, 1, ASTCENC_PRE_FASTEST, 0, &config) != ASTCENC_SUCCESS)
        return {};
    astcenc_context* context = nullptr;
    if (astcenc_context_alloc(&config, 1, &context) != ASTCENC_SUCCESS)
        return {};
    void* slices[] = {pixels.data()};
    astcenc_image image{size, size, 1, ASTCENC_TYPE_U8, slices};
    const astcenc_swizzle swizzle{ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};
    std::vector<uint8_t> blocks(BlockCount(int32_t(size), int32_t(block)) * BlockCount(int32_t(size), int32_t(block)) *
                                16);
    const bool encoded =
        astcenc_compress_image(context, &image, &swizzle, blocks.data(), blocks.size(), 0) == ASTCENC_SUCCESS;
    astcenc_context_free(context);
    return encoded ? blocks : std::vector<uint8_t>();
}

// Each seed picks an ASTC source of the decoders' list and RGBA32 out at the full 40 x 40, then holds the blocks.
void WriteSeeds(const std::string& folder)
{
    constexpr unsigned kSize = 40;
    std::vector<uint8_t> pixels = fuzzpicture::SplashCorner(kSize, kSize);
    if (pixels.empty())
        return;
    const struct
    {
        uint8_t sourceIndex; // into the decoders' source list
        unsigned block;
    } seeds[] = {{12, 4}, {13, 6}, {14, 12}, {15, 4}, {16, 8}, {17, 12}};
    for (const auto& seed : seeds)
    {
        const std::vector<uint8_t> blocks = EncodeASTC(pixels, kSize, seed.block);
        if (blocks.empty())
            continue;
        std::string bytes = {char(seed.sourceIndex), 0, char(kSize), char(kSize), 1, 1};
        bytes.append(blocks.begin(), blocks.end());
        fuzzcorpus::WriteSeed(folder, "splash-astc-" + std::to_string(seed.sourceIndex), bytes);
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    GetMemoryManager().EnsureMainThreadInitialized();
    fuzzcorpus::SeedIfEmpty(*argc, *argv, &WriteSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    FuzzDecoders(in);
    FuzzBlockUtilities(in);
    FuzzImages(in);
    return 0;
}
