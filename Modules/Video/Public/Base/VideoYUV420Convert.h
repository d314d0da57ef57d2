#pragma once
// Video frames into RGBA: the conversion passes of the built-in "Hidden/VideoDecode" (planar and semi-planar YUV,
// top-down RGBA) blitted into a render texture, the textured quad of "Hidden/VideoComposite" that the player
// draws frames with, and the CPU conversion of 4:2:0 planes into RGBA32 (BT.601 limited range in 6-bit fixed
// point) of the software decoder. Main thread only, except the CPU conversion.

#include <cstdint>

class ImageReference;
class Material;
class RenderTexture;
class Texture;

struct VideoYUVPlanes
{
    const uint8_t* y = nullptr;
    const uint8_t* u = nullptr; // Cb
    const uint8_t* v = nullptr; // Cr
    int32_t yStride = 0;
    int32_t uStride = 0;
    int32_t vStride = 0;
    // Alpha in a plane of its own, or null.
    const uint8_t* alpha = nullptr;
    int32_t alphaStride = 0;
    // The luma row continues with the alpha values (colour and alpha side by side).
    bool alphaBesideLuma = false;
};

void ConvertYUV420ToRGBA32(const VideoYUVPlanes& source, const ImageReference& target);

enum : int32_t
{
    kVideoDecodeYCbCrToRGB1 = 0,
    kVideoDecodeYCbCrAToRGBAFull = 1,
    kVideoDecodeYCbCrAToRGBA = 2,
    kVideoDecodeFlipRGBAToRGBA = 3,
    kVideoDecodeFlipRGBASplitToRGBA = 4,
    kVideoDecodeFlipSemiPlanarYCbCrToRGB1 = 5,
    kVideoDecodeFlipSemiPlanarYCbCrAToRGBA = 6,
    kVideoDecodePassCount = 15,
};

struct VideoDecodePass
{
    int32_t pass = -1;
    Material* material = nullptr;
};

// The slot (0..14), the table built on first use; slots 7 to 14 are always empty.
VideoDecodePass GetVideoDecodePass(int32_t slot);
bool IsVideoDecodeAvailable();
// False, with the target untouched, for an empty slot.
bool BlitVideoDecodePass(int32_t slot, Texture* source, RenderTexture* target);
bool ConvertPlanes(int32_t slot, Texture* luma, Texture* second, RenderTexture* target);
bool ConvertPlanes3(int32_t slot, Texture* luma, Texture* cb, Texture* cr, RenderTexture* target);
// Builds the decode table and the composite material ahead of the first frame.
void WarmUpVideoDecode();
Material* GetVideoCompositeMaterial();
// The texture over (x0, y0)-(x1, y1) at depth z in the current matrices, texture coordinates (s0, t0)-(s1, t1).
bool DrawVideoComposite(Texture* texture, float x0, float y0, float x1, float y1, float z, float s0, float t0, float s1,
                        float t1);
// Frees the materials and forgets the table, which a later use builds again.
void ReleaseVideoDecodeMaterials();
