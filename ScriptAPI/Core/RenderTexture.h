#pragma once
// ZorvaEngine.RenderTexture with its 44-byte descriptor, laid out as the engine keeps it. Constructors that
// take a descriptor refuse an unusable one with System.ArgumentException before anything is created; the
// parameterless one leaves the object without a native render texture.

#include "ScriptAPI/Core/GraphicsFormatUtility.h"
#include "ScriptAPI/Core/Texture.h"

#include "Tarvik/Array.h"

#include <cstdint>

namespace ZorvaEngine
{
struct RenderTextureDescriptor
{
    TARVIK_STRUCT(RenderTextureDescriptor)

    int32_t m_Width;
    int32_t m_Height;
    int32_t m_MsaaSamples;
    int32_t m_VolumeDepth;
    int32_t m_GraphicsFormat;
    // An index into the depth-bits table: 0 none, 1 16 bits, 2 24 bits.
    int32_t m_DepthBufferBits;
    int32_t m_Dimension;
    int32_t m_ShadowSamplingMode;
    int32_t m_VRUsage;
    uint32_t m_Flags;
    int32_t m_Memoryless;

    int32_t get_width() const { return m_Width; }
    int32_t get_height() const { return m_Height; }
    int32_t get_msaaSamples() const { return m_MsaaSamples; }
    int32_t get_volumeDepth() const { return m_VolumeDepth; }
    Experimental::Rendering::GraphicsFormat get_graphicsFormat() const
    {
        return Experimental::Rendering::GraphicsFormat(m_GraphicsFormat);
    }
    // The bits of the stored index; an index outside the table raises System.IndexOutOfRangeException.
    int32_t get_depthBufferBits() const;

    static Tarvik::Array<int32_t>* depthFormatBits;
    static void InitializeClass();
};
static_assert(sizeof(RenderTextureDescriptor) == 44, "the descriptor crosses to the engine in place");

class RenderTexture final : public Texture
{
    TARVIK_CLASS(RenderTexture, Texture)

public:
    RenderTexture() = default;
    explicit RenderTexture(RenderTextureDescriptor desc);
    // System.ArgumentNullException ("textureToCopy") for none.
    explicit RenderTexture(RenderTexture* textureToCopy);
    RenderTexture(int32_t width, int32_t height, int32_t depth, Experimental::Rendering::GraphicsFormat format);
    RenderTexture(int32_t width, int32_t height, int32_t depth, Experimental::Rendering::DefaultFormat format);
    RenderTexture(int32_t width, int32_t height, int32_t depth, RenderTextureFormat format,
                  RenderTextureReadWrite readWrite);
    RenderTexture(int32_t width, int32_t height, int32_t depth, RenderTextureFormat format)
        : RenderTexture(width, height, depth, format, RenderTextureReadWrite::Default)
    {
    }
    RenderTexture(int32_t width, int32_t height, int32_t depth)
        : RenderTexture(width, height, depth, RenderTextureFormat::Default, RenderTextureReadWrite::Default)
    {
    }

    int32_t get_width() override;
    void set_width(int32_t value) override;
    int32_t get_height() override;
    void set_height(int32_t value) override;
    void set_depth(int32_t bits);
    void set_graphicsFormat(Experimental::Rendering::GraphicsFormat format);
    RenderTextureDescriptor get_descriptor();
    void set_descriptor(RenderTextureDescriptor desc);

private:
    void Initialize(const RenderTextureDescriptor& desc);
    static void ValidateRenderTextureDesc(const RenderTextureDescriptor& desc);
};
} // namespace ZorvaEngine
