#pragma once
// Software decoders of ETC, ETC2 and EAC blocks (the block formats OpenGL ES 3.0 samples). Each walks
// the 4 x 4 blocks of one image, row-major, ceil(width / 4) blocks a row, and writes the pixels in the
// destination's layout with rows destinationWidth pixels apart. A destination smaller than the image (in
// either direction) receives the half-size image: one pixel per 2 x 2 decoded pixels, their mean.
//
// The source must hold every block of the image; nothing is written outside destinationWidth x
// destinationHeight pixels.

#include <cstdint>

// ETC RGB (34) and ETC2 RGB (45) to R5G6B5 (7) and RGBA8 (4, alpha 255).
void DecompressETCRGBToRGB565(const uint8_t* source, uint8_t* destination, int32_t width, int32_t height,
                              int32_t destinationWidth, int32_t destinationHeight);
void DecompressETCRGBToRGBA32(const uint8_t* source, uint8_t* destination, int32_t width, int32_t height,
                              int32_t destinationWidth, int32_t destinationHeight);
// ETC2 RGB with punch-through alpha (46) to R4G4B4A4 (13) and RGBA8 (4); transparent pixels are all zero.
void DecompressETC2PunchThroughToRGBA4444(const uint8_t* source, uint8_t* destination, int32_t width, int32_t height,
                                          int32_t destinationWidth, int32_t destinationHeight);
void DecompressETC2PunchThroughToRGBA32(const uint8_t* source, uint8_t* destination, int32_t width, int32_t height,
                                        int32_t destinationWidth, int32_t destinationHeight);
// ETC2 RGBA (47): 8 bytes of EAC alpha, then 8 bytes of ETC2 colour, a block.
void DecompressETC2RGBAToRGBA4444(const uint8_t* source, uint8_t* destination, int32_t width, int32_t height,
                                  int32_t destinationWidth, int32_t destinationHeight);
void DecompressETC2RGBAToRGBA32(const uint8_t* source, uint8_t* destination, int32_t width, int32_t height,
                                int32_t destinationWidth, int32_t destinationHeight);
// EAC R (41) to R8 (63), or into byte 0 of 4-byte pixels whose other bytes keep their values.
void DecompressEACRToR8(const uint8_t* source, uint8_t* destination, int32_t width, int32_t height,
                        int32_t destinationWidth, int32_t destinationHeight);
void DecompressEACRToRGBA32(const uint8_t* source, uint8_t* destination, int32_t width, int32_t height,
                            int32_t destinationWidth, int32_t destinationHeight);
// EAC RG (43): 8 bytes of R, then 8 bytes of G, a block; to RG8 (62) or bytes 0 and 1 of 4-byte pixels.
void DecompressEACRGToRG8(const uint8_t* source, uint8_t* destination, int32_t width, int32_t height,
                          int32_t destinationWidth, int32_t destinationHeight);
void DecompressEACRGToRGBA32(const uint8_t* source, uint8_t* destination, int32_t width, int32_t height,
                             int32_t destinationWidth, int32_t destinationHeight);
