#pragma once
// The temporary target of one camera pass that may render for two eyes: one render texture both eyes share,
// or one per eye, taken from the temporary render-texture pool and given back to it. A pair still allocated
// gives its textures back when it is destroyed.

#include "Runtime/Graphics/RenderTexture.h"

class StereoRenderTexture
{
public:
    StereoRenderTexture() = default;
    ~StereoRenderTexture();
    StereoRenderTexture(const StereoRenderTexture&) = delete;
    StereoRenderTexture& operator=(const StereoRenderTexture&) = delete;

    // A second texture is taken when the descriptor's stereo usage is 1. The pool may answer null (for a
    // degenerate descriptor): the pair stays allocated with null textures until released.
    void Allocate(const RenderTextureDesc& desc);
    // Both textures go back to the pool and the pair is empty again.
    void Release();
    // The texture of eye 0 or 1: the eye's own when there are two, else the shared one.
    RenderTexture* GetTexture(int32_t eye) const;
    bool IsEmpty() const { return m_Textures[0] == nullptr; }
    bool IsAllocated() const { return m_Allocated; }

private:
    RenderTexture* m_Textures[2] = {nullptr, nullptr};
    bool m_Allocated = false;
};
