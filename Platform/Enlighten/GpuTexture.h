#pragma once
// The kit writes each system's outputs (irradiance, directionality) straight into memory its user owns: per
// output it receives a texture object whose updater says where the output's first texel lies, how far apart rows
// and slices are and which format the memory holds. The kit writes rows of the output from GetOutputPointer(0) at
// a stride of GetRowBytes and brackets each write with BeginOutputWrite and EndOutputWrite.

#include "Platform/Enlighten/GeoBase.h"

#include <cstdint>

namespace Enlighten
{
// Texel formats of output memory, as the kit names them to updaters.
enum TextureFormatCode : int32_t
{
    kTextureFormatRGBA8 = 3,
    kTextureFormatRGB9E5 = 11,
};

class IGpuTextureUpdater : public Geo::IGeoReleasable
{
public:
    virtual uint8_t* GetOutputPointer(int32_t slice) = 0;
    virtual int32_t GetRowBytes() const = 0;
    virtual int32_t GetSliceBytes() const = 0;
    virtual int32_t GetSliceCount() const = 0;
    virtual void EndOutputWrite() = 0;
    // The kit gave up the output before writing it (its solution space was released).
    virtual void DiscardOutput() = 0;
    virtual void BeginOutputWrite() = 0;
    // The output's contents are no longer valid (the system lost its input lighting).
    virtual void InvalidateOutput() = 0;
    virtual bool IsCompatibleFormat(int32_t formatCode) const = 0;
};

class IGpuTexture : public Geo::IGeoReleasable
{
public:
    virtual IGpuTextureUpdater* GetTextureUpdater() = 0;
};
} // namespace Enlighten
