#pragma once
// Small drawing calculations the VR device and its eye-texture manager share.

#include "Runtime/Math/Vector2.h"

#include <cstdint>

class RenderTexture;
class Texture;

struct VREyeBlitRects
{
    Vector2f sourceMin;
    Vector2f sourceMax;
    Vector2f destinationMin;
    Vector2f destinationMax;
};

// Places an eye image (its size, and the normalised rectangle shown of it) into a normalised region of a
// target of the given size. Fit letterboxes or pillarboxes the region and keeps the whole image; otherwise
// the region is filled and the image cropped. Both stay centred.
VREyeBlitRects FitEyeRects(float sourceWidth, float sourceHeight, const float sourceRect[4], float destinationWidth,
                           float destinationHeight, const float destinationRegion[4], bool fit);

// Each side s of a frustum at the near plane becomes near * tan(atan2(s, near) * factor).
void ScaleFrustumSides(float& left, float& right, float& top, float& bottom, float nearPlane, float factor);

// Draws the triangles of an occlusion mesh (positions as pairs in the normalised viewport, indexed) in transparent
// black over the current target with the clear shader's colour-and-depth pass; a scale above 1 grows the mesh about
// the viewport centre.
void DrawOcclusionGeometry(const float* positions, const int32_t* indices, int32_t indexCount, float scale);

// Copies the depth of a normalised region of the source into a region of the destination's depth, through the
// built-in depth blit of the source's kind (a slice of a texture array, or a multisampled source the device does
// not resolve by itself).
void BlitDepth(Texture* source, const Vector2f& sourceMin, const Vector2f& sourceMax, RenderTexture* destination,
               const Vector2f& destinationMin, const Vector2f& destinationMax, int32_t sourceSlice,
               int32_t destinationSlice);
