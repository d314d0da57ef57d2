#pragma once
// Shape: where new particles are born. The rectangle is the one shape so far: a flat area of scale.x by
// scale.y centred on the emitter in its x-y plane. A texture laid over the rectangle clips the births: a
// particle born where the texture's clip channel is below the threshold is discarded at once. The jobs read
// only the module's own copy of that channel, taken on the main thread when another texture or channel is set.

#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

class Matrix4x4f;
class ParticleBuffer;

class ShapeModule : public ParticleSystemModule
{
public:
    static constexpr uint32_t kRandomSalt = 0x5A0E5EEDu;

    explicit ShapeModule(MemLabelId label);
    void Reset() override;

    // Main thread only: copies the clip channel of the texture when the texture or the channel changed. An
    // unreadable texture clips nothing.
    void RefreshClipMask();
    // Places the particles [first, end), whose positions hold the emitter's origin, on the rectangle, and
    // marks those born on a clipped texel dead.
    void PlaceNewParticles(ParticleBuffer& buffer, const Matrix4x4f& placement, size_t first, size_t end) const;
    bool HasClipMask() const { return m_MaskWidth > 0; }

    static const char* GetTypeString() { return "ShapeModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    Vector3f scale;
    PPtr<Texture2D> texture;
    // 0 red, 1 green, 2 blue, 3 alpha.
    int32_t textureClipChannel;
    float textureClipThreshold;

private:
    dynamic_array<uint8_t> m_Mask;
    int32_t m_MaskWidth = 0;
    int32_t m_MaskHeight = 0;
    InstanceID m_MaskTexture = kInstanceIDNone;
    int32_t m_MaskChannel = -1;
};

template <class TransferFunction> void ShapeModule::Transfer(TransferFunction& transfer)
{
    TransferEnabled(transfer);
    transfer.Transfer(scale, "m_Scale");
    transfer.Transfer(texture, "m_Texture");
    transfer.Transfer(textureClipChannel, "m_TextureClipChannel");
    textureClipChannel = std::clamp(textureClipChannel, int32_t(0), int32_t(3));
    transfer.Transfer(textureClipThreshold, "m_TextureClipThreshold");
    textureClipThreshold = std::clamp(textureClipThreshold, 0.0f, 1.0f);
}
