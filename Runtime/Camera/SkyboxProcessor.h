#pragma once
// The environment cube that real-time GI gives its kit: six square faces of linear RGBA floats in the order +X,
// -X, +Y, -Y, +Z, -Z, face after face, each row after row from the top of the face's view (the view of the face's
// rotation in GetCubeFaceRotation: texel (x, y) lies towards right x (2x + 1) / res - 1 and up 1 - (2y + 1) / res
// from the face's centre), rendered from the render settings' skybox material or made from their ambient colours.
// Main thread: it reads the scene's settings and drives the graphics device.

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class ImageReference;
class RenderSettings;

// Skybox material passes that the six-sided form draws for cube faces 0 to 5.
constexpr int32_t kSixSidedSkyboxFacePasses[6] = {2, 3, 4, 5, 0, 1};

// The direction towards the sun that skybox shaders are given: (0, 0, -1) turned into world space by the render
// settings' sun, or (0, 0, -1) without one. False, with (0, 0, -1), while the sun's transform has no hierarchy yet
// (its rotation cannot be read then).
bool GetSkyboxSunDirection(const RenderSettings& settings, Vector3f& direction);

// Fills `output` (resized to 6 x res x res texels) from the render settings: ambient mode 1 the three colours (sky up,
// ground down, equator around), mode 0 with a skybox material the rendered skybox, any other mode the sky colour.
// False, with nothing written, without an output or render settings, for a negative size, when no frame can be
// opened or no temporary target made, or while the sun's transform is not initialised (logged). The device is left
// as it was, apart from the two built-in light vectors the skybox is drawn with.
bool ProcessSkybox(int32_t resolution, dynamic_array<ColorRGBAf>* output);

// Every texel of the six faces the colour, its red, green and blue from gamma to linear space; always true.
bool FillCubemapWithColor(const ColorRGBAf& color, int32_t resolution, dynamic_array<ColorRGBAf>& output);

// Face `face` of the output (its edge the image's width) from a read-back image of texture format 5 (four bytes,
// alpha first) or 6 (four floats, alpha first), times the intensity, in linear space; alpha 1. With `gamma` the
// image holds gamma values (an sRGB target, or a project in gamma space); without, linear ones. Other formats
// leave the face as it was.
void ConvertSkyboxFace(dynamic_array<ColorRGBAf>& output, float intensity, const ImageReference& image, int32_t face,
                       bool gamma);
