#pragma once
// ASTC blocks decoded through the ASTC codec library. The decoding tables (one decompress-only context per
// block size and profile) are built once per process, on the first decode, under a mutex; each context then
// decodes one image at a time.

#include "Runtime/Graphics/TextureFormat.h"

#include <cstdint>

// Decodes width x height pixels of 16-byte blocks (blockSize x blockSize texels, rows of blocks in order) into
// the destination format, rows destinationWidth pixels apart; only texels inside the destination are written.
// HDR selects the high-dynamic-range profile (with the destination's alpha, when it has one).
void DecompressASTC(const uint8_t* source, int32_t blockSize, bool hdr, TextureFormat destinationFormat,
                    int32_t width, int32_t height, int32_t destinationWidth, int32_t destinationHeight,
                    void* destination);

// How many times the decoding tables were built (at most once).
int GetASTCTableBuildCount();

// The codec's internal-error report: printed to the console log.
void ReportASTCInternalError(const char* file, int line);
