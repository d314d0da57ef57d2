#pragma once
// The pixel blitter's entry and its conversions. Blit copies one image into another, converting formats and
// scaling by point or bilinear sampling (BlitterScaleBilinear); rows convert between TextureFormat layouts
// through a table of row converters, one per pair of formats with a direct converter; other pairs go in two
// steps through 8-bit ARGB (format 5) or, between two floating-point formats, through float RGBA (format
// 20). Built once on first use, read-only after.

#include <cstddef>
#include <cstdint>

class ImageReference;

// One row of work handed to a row function.
struct BlitRow
{
    uint8_t* dst;
    const uint8_t* src;
    const uint8_t* src2; // next source row, bilinear scaling only
    uint8_t dstBytesPerPixel;
    uint8_t srcBytesPerPixel;
    uint64_t count; // destination pixels of this row
    uint64_t srcWidth;
    uint32_t start; // 16.16 fixed point, in source pixels
    uint32_t step;  // 16.16
    uint32_t weight;
};

typedef void (*BlitRowFunc)(const BlitRow& row);

// Copies the source into the destination: equal sizes (or mode 0) copy the overlapping top-left region,
// converting formats; differing sizes in mode 1 or 2 scale by nearest pixel or bilinearly.
void Blit(const ImageReference& source, const ImageReference& destination, int32_t mode);
// The conversion path: the overlapping top-left region, converted (or copied when the formats are equal).
// False, with the remapping error posted and nothing written, for a pair that cannot be converted.
bool BlitConvert(const ImageReference& source, const ImageReference& destination);
// Blit reading the source bottom-up.
void BlitFlipped(const ImageReference& source, const ImageReference& destination, int32_t mode);
// An unscaled copy with the source's top-left pixel at (x, y) of the destination, clipped to both.
void BlitAt(const ImageReference& source, const ImageReference& destination, int32_t x, int32_t y);
void BlitAtFlipped(const ImageReference& source, const ImageReference& destination, int32_t x, int32_t y);
// The view that reads the image's rows bottom-up: same size and format, negated pitch, first row last.
ImageReference MakeBottomUpView(const ImageReference& image);

struct RemapEntry
{
    BlitRowFunc scalar;
    BlitRowFunc vector; // null when the cell has no vector path
    uint8_t group;      // pixels per vector step
    uint8_t margin;     // bytes the vector path may touch past its last group
};

// A direct converter, or two through an intermediate row buffer that the chain owns.
struct RemapChain
{
    uint8_t twoStep = 0;
    RemapEntry first{};
    RemapEntry second{};
    uint8_t* buffer = nullptr;
    uint64_t bufferPixels = 0;
    uint8_t intermediateBytesPerPixel = 0;

    RemapChain() = default;
    RemapChain(RemapChain&& other) noexcept;
    RemapChain& operator=(RemapChain&&) = delete;
    RemapChain(const RemapChain&) = delete;
    ~RemapChain();

    // False when a needed converter is missing: the pair cannot be converted.
    bool IsComplete() const { return first.scalar != nullptr && (!twoStep || second.scalar != nullptr); }
};

RemapChain GetConversion(uint32_t from, uint32_t to);
// Converts row.count pixels; the chain must be complete.
void RunConversion(RemapChain& conversion, const BlitRow& row);

// Luminance weights of the table's 8-bit luminance: (trunc(i*0.299), trunc(i*0.587), trunc(i*0.114)).
const uint8_t (&GetLuminanceTable())[256][3];

// The conversion path of the blitter on raw rows: min of both sizes, each side stepping by its own row
// bytes; same formats copy bytes. Posts the remapping error and writes nothing for a pair it cannot
// convert, returning false.
bool BlitConvertRows(const uint8_t* src, int64_t srcRowBytes, uint32_t srcFormat, uint32_t srcWidth, uint32_t srcHeight,
                     uint8_t* dst, int64_t dstRowBytes, uint32_t dstFormat, uint32_t dstWidth, uint32_t dstHeight);
