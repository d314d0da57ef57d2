#pragma once
// The GL translation of every graphics format: internal format, pixel format, pixel type and whether the
// storage is allocated immutably. Built once per ApiGLES from the capabilities, read-only afterwards.

#include <cstdint>

struct GraphicsCaps;

enum : uint32_t
{
    kFormatFlagImmutableStorage = 1,
};

struct FormatDescGLES
{
    uint32_t internalFormat; // 0: not available
    uint32_t format;         // 0 for compressed formats
    uint32_t type;           // 0 for compressed formats
    uint32_t flags;
};

constexpr int kFormatTableSizeGLES = 151;

void BuildFormatTableGLES(const GraphicsCaps& caps, FormatDescGLES (&rows)[kFormatTableSizeGLES]);
// The first row whose internal format matches; a few enums that no row has map to their nearest format,
// anything else to RGBA8 UNorm.
uint32_t GraphicsFormatFromInternalFormatGLES(const FormatDescGLES (&rows)[kFormatTableSizeGLES],
                                              uint32_t internalFormat);
