/*
 * Decodes ASTC blocks to float texels with astcenc, then blits them into the destination's format.
 * The contexts live in one process-wide table, built whole by whichever decode comes first; later
 * calls only pick an entry by block size and profile. One mutex guards the build and another in
 * each entry keeps decodes that share a context apart, so different sizes or profiles can run in
 * parallel. A failed decode leaves the destination untouched, since pixels are written only after
 * the whole image has decoded.
 */
#include "Runtime/Graphics/TextureDecompressionASTC.h"

#include "Runtime/Graphics/Image.h"
#include "Runtime/Utilities/LogAssert.h"

#include <astcenc.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace
{
const unsigned int kBlockSizes[6] = {4, 5, 6, 8, 10, 12};
// Low dynamic range; high dynamic range colour with low dynamic range alpha; high dynamic range throughout.
const astcenc_profile kProfiles[3] = {ASTCENC_PRF_LDR, ASTCENC_PRF_HDR_RGB_LDR_A, ASTCENC_PRF_HDR};

struct DecodingContext
{
    astcenc_context* context = nullptr;
    // A context decodes one image at a time.
    std::mutex decoding;
};

struct DecodingTables
{
    // Indexed by position in kBlockSizes, then in kProfiles; an entry stays null when its context
    // could not be made.
    DecodingContext contexts[6][3];
    std::atomic<bool> built{false};
    std::mutex building;
    int buildCount = 0;

    ~DecodingTables()
    {
        for (auto& row : contexts)
            for (DecodingContext& entry : row)
                if (entry.context != nullptr)
                    astcenc_context_free(entry.context);
    }
};

DecodingTables& Tables()
{
    static DecodingTables tables;
    return tables;
}

void BuildTablesOnce()
{
    DecodingTables& tables = Tables();
    if (tables.built.load(std::memory_order_acquire))
        return;
    std::lock_guard<std::mutex> lock(tables.building);
    // Another thread may have finished the build while this one waited for the mutex.
    if (tables.built.load(std::memory_order_relaxed))
        return;
    for (int size = 0; size < 6; ++size)
        for (int profile = 0; profile < 3; ++profile)
        {
            astcenc_config config;
            if (astcenc_config_init(kProfiles[profile], kBlockSizes[size], kBlockSizes[size], 1, ASTCENC_PRE_FASTEST,
                                    ASTCENC_FLG_DECOMPRESS_ONLY, &config) != ASTCENC_SUCCESS ||
                astcenc_context_alloc(&config, 1, &tables.contexts[size][profile].context) != ASTCENC_SUCCESS)
            {
                ReportASTCInternalError(__FILE__, __LINE__);
                // A null entry marks this size and profile as unusable: the build is not tried
                // again, and DecompressASTC returns early for it.
                tables.contexts[size][profile].context = nullptr;
            }
        }
    ++tables.buildCount;
    // Stored last, so a thread that reads true without taking the mutex also sees the finished
    // contexts.
    tables.built.store(true, std::memory_order_release);
}
} // namespace

int GetASTCTableBuildCount()
{
    return Tables().buildCount;
}

void ReportASTCInternalError(const char* file, int line)
{
    PrintConsole("ASTCenc: Internal error: File=%s Line=%d\n", file, line);
}

void DecompressASTC(const uint8_t* source, int32_t blockSize, bool hdr, TextureFormat destinationFormat,
                    int32_t width, int32_t height, int32_t destinationWidth, int32_t destinationHeight,
                    void* destination)
{
    // Edge 8 gives index 3; an edge that is not in the table gives 6, which is refused below.
    const int size = int(std::find(kBlockSizes, kBlockSizes + 6, unsigned(blockSize)) - kBlockSizes);
    if (size == 6 || width <= 0 || height <= 0 || destinationWidth <= 0 || destinationHeight <= 0)
        return;
    BuildTablesOnce();
    const int profile = !hdr ? 0 : HasAlphaTextureFormat(destinationFormat) ? 2 : 1;
    DecodingContext& entry = Tables().contexts[size][profile];
    if (entry.context == nullptr)
        return;

    // Partial blocks count whole: 10 pixels in blocks 4 wide give 13 / 4 = 3.
    const size_t blocksX = (size_t(width) + size_t(blockSize) - 1) / size_t(blockSize);
    const size_t blocksY = (size_t(height) + size_t(blockSize) - 1) / size_t(blockSize);
    std::vector<float> texels(size_t(width) * size_t(height) * 4);
    void* slices[1] = {texels.data()};
    astcenc_image image;
    image.dim_x = unsigned(width);
    image.dim_y = unsigned(height);
    image.dim_z = 1;
    image.data_type = ASTCENC_TYPE_F32;
    image.data = slices;
    const astcenc_swizzle swizzle = {ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};
    {
        std::lock_guard<std::mutex> lock(entry.decoding);
        const astcenc_error status =
            astcenc_decompress_image(entry.context, source, blocksX * blocksY * 16, &image, &swizzle, 0);
        // The reset comes before the status check, so the context is made ready for the next image
        // after a failure too.
        astcenc_decompress_reset(entry.context);
        if (status != ASTCENC_SUCCESS)
        {
            ReportASTCInternalError(__FILE__, __LINE__);
            return;
        }
    }
    // The float texels inside the destination, converted to its format.
    const int32_t columns = std::min(width, destinationWidth), rows = std::min(height, destinationHeight);
    // The view is cut to the destination but keeps the full decoded stride, 4 floats or 16 bytes a
    // texel, so its rows still line up.
    const ImageReference decoded(columns, rows, width * 16, 20, texels.data());
    ImageReference target(columns, rows, int32_t(GetRowBytesFromWidthAndFormat(destinationWidth, destinationFormat)),
                          destinationFormat, destination);
    if (target.IsValid() && decoded.IsValid())
        target.BlitImage(decoded, kBlitCopy);
}
