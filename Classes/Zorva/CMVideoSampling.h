#pragma once
// The texture of the most recent video frame, kept alive until the next frame replaces it: one pixel buffer
// and one cache texture at a time, made through the texture-cache helpers. Main thread, with the rendering
// context current.

#include "iOS/AVAssetReader.h"
#include "iOS/CoreVideo.h"

#include <cstdint>

// Untyped references, each owned (the buffer retained); nil when none.
struct CMVideoSampling
{
    void* cvTextureCache;
    void* cvTextureCacheTexture;
    void* cvImageBuffer;
};

void CMVideoSampling_Initialize(CMVideoSampling* sampling);
void CMVideoSampling_Uninitialize(CMVideoSampling* sampling);
// The frame's texture (a GL name widened, or a Metal texture), 0 when the buffer gives none.
uint64_t CMVideoSampling_SampleBuffer(CMVideoSampling* sampling, const ios::CMSampleBufferRef& buffer, size_t* width,
                                      size_t* height);
uint64_t CMVideoSampling_ImageBuffer(CMVideoSampling* sampling, const ios::CVPixelBufferRef& buffer, size_t* width,
                                     size_t* height);
uint64_t CMVideoSampling_LastSampledTexture(const CMVideoSampling* sampling);
