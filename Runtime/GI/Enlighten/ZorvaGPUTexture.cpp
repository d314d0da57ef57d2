#include "Runtime/GI/Enlighten/ZorvaGPUTexture.h"

#include "Platform/Enlighten/GeoMemory.h"
#include "Runtime/GI/Enlighten/ZorvaGPUTextureUpdater.h"

#include <new>

ZorvaGPUTexture* ZorvaGPUTexture::Create(ZorvaGPUTextureUpdater* updater)
{
    if (updater == nullptr)
        return nullptr;
    void* memory = GEO_ALIGNED_MALLOC(sizeof(ZorvaGPUTexture), 8, "ZorvaGPUTexture");
    if (memory == nullptr)
        return nullptr;
    return new (memory) ZorvaGPUTexture(updater);
}

void ZorvaGPUTexture::Release()
{
    if (m_Updater != nullptr)
        m_Updater->Release();
    m_Updater = nullptr;
    this->~ZorvaGPUTexture();
    GEO_ALIGNED_FREE(this, "ZorvaGPUTexture this");
}

Enlighten::IGpuTextureUpdater* ZorvaGPUTexture::GetTextureUpdater()
{
    return m_Updater;
}
