#include "Modules/ParticleSystem/Modules/ShapeModule.h"

#include "Modules/ParticleSystem/Modules/ParticleSystemKernels.h"
#include "Modules/ParticleSystem/ParticleBuffer.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"

ShapeModule::ShapeModule(MemLabelId label) : m_Mask(label)
{
    Reset();
}

void ShapeModule::Reset()
{
    enabled = false;
    scale = Vector3f(1.0f, 1.0f, 1.0f);
    texture = PPtr<Texture2D>();
    textureClipChannel = 3;
    textureClipThreshold = 0.0f;
}

void ShapeModule::RefreshClipMask()
{
    const InstanceID id = texture.GetInstanceID();
    if (id == m_MaskTexture && textureClipChannel == m_MaskChannel)
        return;
    m_MaskTexture = id;
    m_MaskChannel = textureClipChannel;
    m_Mask.clear();
    m_MaskWidth = m_MaskHeight = 0;
    const Texture2D* source = texture;
    if (source == nullptr || !source->IsReadable())
        return;
    const int32_t width = source->GetDataWidth(), height = source->GetDataHeight();
    if (width <= 0 || height <= 0)
        return;
    dynamic_array<ColorRGBA32> pixels(kMemTempAlloc);
    pixels.resize_uninitialized(size_t(width) * size_t(height));
    if (!source->GetPixels32(0, pixels.data(), int64_t(pixels.size())))
        return;
    m_Mask.resize_uninitialized(pixels.size());
    for (size_t i = 0; i < pixels.size(); ++i)
        m_Mask[i] = pixels[i][textureClipChannel];
    m_MaskWidth = width;
    m_MaskHeight = height;
}

void ShapeModule::PlaceNewParticles(ParticleBuffer& buffer, const Matrix4x4f& placement, size_t first,
                                    size_t end) const
{
    const float threshold = textureClipThreshold * 255.0f;
    for (size_t group = first & ~size_t(3); group < end; group += 4)
    {
        float u[4], v[4];
        PropertyRandom(buffer.randomSeed.data() + group, kRandomSalt, 1, u);
        PropertyRandom(buffer.randomSeed.data() + group, kRandomSalt + 1u, 1, v);
        for (int k = 0; k < 4; ++k)
        {
            const size_t i = group + size_t(k);
            if (i < first || i >= end)
                continue;
            const Vector3f offset =
                placement.MultiplyVector3(Vector3f((u[k] - 0.5f) * scale.x, (v[k] - 0.5f) * scale.y, 0.0f));
            for (int a = 0; a < 3; ++a)
                buffer.position[a].data()[i] += offset[a];
            if (m_MaskWidth == 0)
                continue;
            // Rows run upwards from the texture's bottom, as the rectangle's y does.
            const int32_t x = std::min(int32_t(u[k] * float(m_MaskWidth)), m_MaskWidth - 1);
            const int32_t y = std::min(int32_t(v[k] * float(m_MaskHeight)), m_MaskHeight - 1);
            if (float(m_Mask[size_t(y) * size_t(m_MaskWidth) + size_t(x)]) < threshold)
                buffer.agePercent.data()[i] = ParticleBuffer::kDeadAge;
        }
    }
}
