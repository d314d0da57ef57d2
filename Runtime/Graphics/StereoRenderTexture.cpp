/*
 * Takes one or two temporary render textures from the render buffer manager and gives them back.
 * m_Allocated, not the pointers, decides whether a call is valid: Allocate and Release must
 * alternate, and a call out of turn logs an error and changes nothing.
 */
#include "Runtime/Graphics/StereoRenderTexture.h"

#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Utilities/LogAssert.h"

StereoRenderTexture::~StereoRenderTexture()
{
    if (m_Allocated)
        Release();
}

void StereoRenderTexture::Allocate(const RenderTextureDesc& desc)
{
    if (m_Allocated)
    {
        ErrorString("StereoRenderTexture already allocated.");
        return;
    }
    // Set before the pool is asked, so a pair that got no texture must still be released before it
    // can be allocated again.
    m_Allocated = true;
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    if (pool == nullptr)
        return;
    m_Textures[0] = pool->GetTempBuffer(desc);
    m_Textures[1] = desc.vrUsage == 1 ? pool->GetTempBuffer(desc) : nullptr;
}

void StereoRenderTexture::Release()
{
    if (!m_Allocated)
    {
        ErrorString("Can't release a temp StereoRenderTexture that is not allocated.");
        return;
    }
    if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
    {
        pool->ReleaseTempBuffer(m_Textures[0]);
        if (m_Textures[1] != nullptr)
            pool->ReleaseTempBuffer(m_Textures[1]);
    }
    m_Textures[0] = m_Textures[1] = nullptr;
    m_Allocated = false;
}

RenderTexture* StereoRenderTexture::GetTexture(int32_t eye) const
{
    if (m_Textures[1] != nullptr && (eye == 0 || eye == 1))
        return m_Textures[eye];
    // Any other eye index, such as -1, also gets the first texture.
    return m_Textures[0];
}
