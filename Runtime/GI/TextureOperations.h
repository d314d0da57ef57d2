#pragma once
// Operations on read-back albedo and emission images before they go to the GI kit: the drawn texels cover the
// system atlas only where objects were drawn, so empty texels (alpha 0) take the alpha-weighted average of their
// drawn neighbours, chart by chart (dilation), and the result is reduced by 2 x 2 box filtering to the resolution
// the kit expects. Two texel layouts: four bytes (red, green, blue, alpha) and four half floats in that order.
// Images are rows of texels; strides count texels. A chart mask holds one 32-bit chart identifier per texel,
// indexed like the texels (with the image's stride); null means one chart.

#include <cstdint>

// Moves the first byte of each four-byte texel to the end: alpha, red, green, blue becomes red, green, blue,
// alpha. In place, rows packed.
void ConvertARGBToRGBA(uint8_t* pixels, int32_t width, int32_t height);

// One dilation pass from `source` into `destination` (distinct buffers of stride x height texels): drawn texels
// are copied, an empty one with drawn neighbours of its chart gets their average, one without is not written.
// Neighbours are the up to eight texels around inside the image. Afterwards the two pointers are swapped, so that
// `source` holds the result.
void DilatePass8(uint8_t*& source, uint8_t*& destination, int32_t width, int32_t height, int32_t stride,
                 const uint32_t* chartMask);
void DilatePassHalf(uint16_t*& source, uint16_t*& destination, int32_t width, int32_t height, int32_t stride,
                    const uint32_t* chartMask);

// Halves the image in place: output texel (x, y) is the mean of source texels (2x, 2y) to (2x + 1, 2y + 1),
// written with half the stride. An odd last column or row is dropped.
void Downsample8(uint8_t* pixels, int32_t width, int32_t height, int32_t stride);
void DownsampleHalf(uint16_t* pixels, int32_t width, int32_t height, int32_t stride);

// The packed width x height image dilated `dilationPasses` times, then halved `downsampleSteps` times, written to
// `output` (room for the final (width >> steps) x (height >> steps) texels, packed). The work buffers are taken
// once per call: on the stack when small, else from temporary memory.
void DilateAndDownsample8(const uint8_t* image, int32_t width, int32_t height, int32_t downsampleSteps,
                          int32_t dilationPasses, uint8_t* output, const uint32_t* chartMask);
void DilateAndDownsampleHalf(const uint16_t* image, int32_t width, int32_t height, int32_t downsampleSteps,
                             int32_t dilationPasses, uint16_t* output, const uint32_t* chartMask);
