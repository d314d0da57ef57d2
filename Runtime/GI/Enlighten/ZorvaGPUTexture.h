#pragma once
// The GI kit's texture object for one output of one GI system: all it does is hand the kit the output's updater,
// which it owns and releases with itself.

#include "Platform/Enlighten/GpuTexture.h"

class ZorvaGPUTextureUpdater;

class ZorvaGPUTexture final : public Enlighten::IGpuTexture
{
public:
    // Through the kit's allocator; null, with nothing allocated, for a null updater.
    static ZorvaGPUTexture* Create(ZorvaGPUTextureUpdater* updater);

    // Releases the updater, then frees itself.
    void Release() override;
    Enlighten::IGpuTextureUpdater* GetTextureUpdater() override;

private:
    explicit ZorvaGPUTexture(ZorvaGPUTextureUpdater* updater) : m_Updater(updater) {}
    ~ZorvaGPUTexture() override = default;

    ZorvaGPUTextureUpdater* m_Updater;
};
