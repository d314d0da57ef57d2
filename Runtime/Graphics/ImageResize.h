#pragma once
// The image resizer behind the high-quality blit: separable polyphase resampling by stb_image_resize with
// clamped edges and alpha taken as premultiplied; the cubic B-spline when enlarging, Mitchell-Netravali
// when reducing, and for HDR pixels a non-negative Mitchell-Netravali that never rings below zero.

class ImageReference;

// Both images in the same work format (1, 3, 8, 4, 14, 5, 9, 23, 6 or 20). False, with nothing written,
// for any other format or when the resizer refuses its arguments.
bool ResizeImageHighQuality(const ImageReference& source, const ImageReference& destination, bool sRGB);

// The reduction kernel of the HDR work formats, exposed for tests: (k(x) + 2/27) x 27/35 inside |x| < 2,
// k the Mitchell-Netravali kernel (B = C = 1/3).
float NonNegativeMitchellKernel(float x);
