#include "Runtime/Graphics/TextureDecompression.h"

#include "Runtime/Graphics/TextureDecompressionASTC.h"
#include "Runtime/Graphics/TextureDecompressionETC.h"
#include "Runtime/Graphics/TextureDecompressionPVRTC.h"
#include "Runtime/Shaders/GraphicsCaps.h"

bool DecompressNativeTextureFormat(TextureFormat sourceFormat, TextureFormat destinationFormat, int32_t width,
                                   int32_t height, const void* source, int32_t destinationWidth,
                                   int32_t destinationHeight, void* destination)
{
    typedef void (*Decoder)(const uint8_t*, uint8_t*, int32_t, int32_t, int32_t, int32_t);
    Decoder decoder = nullptr;
    const uint8_t* blocks = static_cast<const uint8_t*>(source);
    switch (sourceFormat)
    {
    case 30: // PVRTC 2 bits a pixel, RGB and RGBA
    case 31:
    case 32: // PVRTC 4 bits a pixel, RGB and RGBA
    case 33:
        // Always four bytes a pixel, R, G, B, A: like EAC, a destination of narrower pixels takes nothing.
        if (GetBytesFromTextureFormat(destinationFormat) >= 4)
            DecompressPVRTC(blocks, static_cast<uint8_t*>(destination), width, height, destinationWidth,
                            destinationHeight, sourceFormat <= 31);
        return true;
    case 48: // ASTC 4x4 to 12x12, low dynamic range
    case 49:
    case 50:
    case 51:
    case 52:
    case 53:
    case 66: // the same, high dynamic range
    case 67:
    case 68:
    case 69:
    case 70:
    case 71:
    {
        static const int32_t kBlockSizes[6] = {4, 5, 6, 8, 10, 12};
        const bool hdr = sourceFormat >= 66;
        DecompressASTC(blocks, kBlockSizes[sourceFormat - (hdr ? 66 : 48)], hdr, destinationFormat, width, height,
                       destinationWidth, destinationHeight, destination);
        return true;
    }
    case 34: // ETC RGB
    case 45: // ETC2 RGB
        decoder = destinationFormat == 7   ? &DecompressETCRGBToRGB565
                  : destinationFormat == 4 ? &DecompressETCRGBToRGBA32
                                           : nullptr;
        break;
    case 46: // ETC2 RGB with punch-through alpha
        decoder = destinationFormat == 13  ? &DecompressETC2PunchThroughToRGBA4444
                  : destinationFormat == 4 ? &DecompressETC2PunchThroughToRGBA32
                                           : nullptr;
        break;
    case 47: // ETC2 RGBA
        decoder = destinationFormat == 13  ? &DecompressETC2RGBAToRGBA4444
                  : destinationFormat == 4 ? &DecompressETC2RGBAToRGBA32
                                           : nullptr;
        break;
    // EAC writes its own one- or two-byte pixels, or the first bytes of 4-byte pixels: a destination of
    // narrower pixels would be written past its end, so it takes nothing.
    case 41: // EAC R
        decoder = destinationFormat == 63                             ? &DecompressEACRToR8
                  : GetBytesFromTextureFormat(destinationFormat) >= 4 ? &DecompressEACRToRGBA32
                                                                      : nullptr;
        break;
    case 43: // EAC RG
        decoder = destinationFormat == 62                             ? &DecompressEACRGToRG8
                  : GetBytesFromTextureFormat(destinationFormat) >= 4 ? &DecompressEACRGToRGBA32
                                                                      : nullptr;
        break;
    default:
        return false;
    }
    if (decoder != nullptr)
        decoder(static_cast<const uint8_t*>(source), static_cast<uint8_t*>(destination), width, height,
                destinationWidth, destinationHeight);
    return true;
}

bool CanDecompressNativeTextureFormat(TextureFormat sourceFormat)
{
    // PVRTC, ETC, EAC R and RG, ETC2, ASTC of both ranges.
    return (sourceFormat >= 30 && sourceFormat <= 34) || sourceFormat == 41 || sourceFormat == 43 ||
           (sourceFormat >= 45 && sourceFormat <= 53) || (sourceFormat >= 66 && sourceFormat <= 71);
}

bool DecompressTextureBlocks(TextureFormat sourceFormat, TextureFormat destinationFormat, int32_t width, int32_t height,
                             const void* source, int32_t destinationWidth, int32_t destinationHeight, void* destination)
{
    if (sourceFormat < 30 || sourceFormat > 71 || (destinationFormat != 4 && destinationFormat != 20))
        return false;
    // Only ASTC converts into float pixels; the other decoders write 8-bit ones.
    const bool astc = (sourceFormat >= 48 && sourceFormat <= 53) || sourceFormat >= 66;
    if (destinationFormat != 4 && !astc)
        return false;
    return DecompressNativeTextureFormat(sourceFormat, destinationFormat, width, height, source, destinationWidth,
                                         destinationHeight, destination);
}

TextureFormat GetDecompressedTextureFormat(TextureFormat format)
{
    const bool hdr = format == 24 || (format >= 66 && format <= 71);
    if (hdr && GetGraphicsCaps().IsFormatSupported(TextureFormatToGraphicsFormat(17, false), kUsageSample,
                                                   kFormatSupportExact))
        return 17; // RGBA half
    return 4;      // RGBA, 8 bits a channel
}
