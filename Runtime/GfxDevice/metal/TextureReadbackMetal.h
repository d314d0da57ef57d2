#pragma once
// Synchronous readback of the Metal device's render surfaces to the CPU.

#include <cstdint>
#include <vector>

class GfxDeviceMetalBase;
class ImageReference;
struct RenderSurfaceBase;

// Reads a rectangle (x from the left, y from the bottom unless the projection is inverted) of the surface's
// readable texture into the buffer, after the device's work ran; the image stands over the buffer, texture rows
// top first. False (nothing read) for a rectangle outside the texture or a pixel format the table reads at
// another size; a write-only texture is not read (an error), yet answers true.
bool ReadRenderSurfacePixels(RenderSurfaceBase* surface, int32_t x, int32_t y, int32_t width, int32_t height,
                             GfxDeviceMetalBase& device, std::vector<uint8_t>& buffer, ImageReference& image);
// The same, converted into the destination with rows bottom first.
bool ReadRenderSurfaceIntoImage(ImageReference& destination, RenderSurfaceBase* surface, int32_t x, int32_t y,
                                int32_t width, int32_t height, GfxDeviceMetalBase& device);
