#pragma once
// Cube textures drawn by the camera module: the blend of two cubes into a cube render texture, the filtering
// of a cube's mip chain (reflection-probe convolution), and the draw of one cube face as a full-target quad.
// Camera::RenderToCubemap lives in the matching source file. Main thread.

#include <cstdint>

class GfxDevice;
class Material;
class RenderTexture;
class Texture;

// The view rotation of cube face i (rows right, up, back), applied after the translation by minus the
// camera position.
struct CubeFaceRotation
{
    float rows[3][3];
};
const CubeFaceRotation& GetCubeFaceRotation(int32_t face);

// a + (b - a) x blend into every mip level of the destination; false when the blend shader is missing.
bool CubemapBlend(Texture* a, Texture* b, RenderTexture* destination, float blend);
// Filters mips firstMip..lastMip of A (with B as scratch): bit 5 of the face mask when the chain was finished,
// else 0; -1 when a texture or a shader is missing.
int32_t CubemapConvolve(RenderTexture* a, RenderTexture* b, uint32_t options, uint32_t faceMask, int32_t firstMip,
                        int32_t lastMip, bool highQuality);
// Makes (target, mip, face) active and draws the material's first pass over it at the depth.
void DrawCubeFaceQuad(GfxDevice& device, Material& material, RenderTexture* target, int32_t mip, int32_t face,
                      float depth);
// The whole source over (target, mip 0, face) through the copy material's blit; face -1 for a 2D target.
void CopyTextureToFace(Material& copy, Texture& source, RenderTexture* target, int32_t face);
// The level that the high-quality finish samples to fill level u of a cube `width` texels wide; never below 0
// (narrow cubes would otherwise ask for about -1).
float ConvolveSamplingLevel(int32_t width, int32_t level, bool lastLevel);

// Destroys the cached blend, copy and blur materials (shutdown, and tests that replace the shaders).
void ReleaseCubemapMaterials();

// True while a reflection probe renders.
bool IsRenderingReflectionProbe();
