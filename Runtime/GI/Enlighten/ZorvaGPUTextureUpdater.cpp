#include "Runtime/GI/Enlighten/ZorvaGPUTextureUpdater.h"

#include "Platform/Enlighten/GeoMemory.h"

#include <new>

ZorvaGPUTextureUpdater* ZorvaGPUTextureUpdater::Create(int32_t formatCode, int32_t rowBytes, int32_t systemOutputWidth,
                                                       int32_t systemOutputHeight, uint8_t* outputPointer,
                                                       int32_t colorSpace, int32_t outputIndex)
{
    void* memory = GEO_ALIGNED_MALLOC(sizeof(ZorvaGPUTextureUpdater), 8, "ZorvaGPUTextureUpdater");
    if (memory == nullptr)
        return nullptr;
    return new (memory) ZorvaGPUTextureUpdater(formatCode, rowBytes, systemOutputWidth, systemOutputHeight,
                                               outputPointer, colorSpace, outputIndex);
}

void ZorvaGPUTextureUpdater::Release()
{
    this->~ZorvaGPUTextureUpdater();
    GEO_ALIGNED_FREE(this, "ZorvaGPUTextureUpdater this");
}
