#pragma once
// Tells the GI kit where one output of one GI system lives in the CPU image of an engine atlas texture: the
// address of the system's first texel, the atlas's row stride and the texel format the kit must write. It never
// touches the GPU and ignores the kit's write notifications: the GI manager uploads the atlas when the kit says
// the output changed. Immutable once made; owns nothing (the texture's owner keeps the memory alive while the
// system exists). The kit reads it from its solve threads, which is safe because nothing in it changes.

#include "Platform/Enlighten/GpuTexture.h"

#include <cstdint>

class ZorvaGPUTextureUpdater final : public Enlighten::IGpuTextureUpdater
{
public:
    // Through the kit's allocator; freed only by Release.
    static ZorvaGPUTextureUpdater* Create(int32_t formatCode, int32_t rowBytes, int32_t systemOutputWidth,
                                          int32_t systemOutputHeight, uint8_t* outputPointer, int32_t colorSpace,
                                          int32_t outputIndex);

    void Release() override;
    uint8_t* GetOutputPointer(int32_t) override { return m_OutputPointer; }
    int32_t GetRowBytes() const override { return m_RowBytes; }
    int32_t GetSliceBytes() const override { return 0; }
    int32_t GetSliceCount() const override { return 1; }
    void EndOutputWrite() override {}
    void DiscardOutput() override {}
    void BeginOutputWrite() override {}
    void InvalidateOutput() override {}
    bool IsCompatibleFormat(int32_t formatCode) const override { return formatCode == m_FormatCode; }

    int32_t GetFormatCode() const { return m_FormatCode; }
    int32_t GetOutputIndex() const { return m_OutputIndex; }

private:
    ZorvaGPUTextureUpdater(int32_t formatCode, int32_t rowBytes, int32_t systemOutputWidth, int32_t systemOutputHeight,
                           uint8_t* outputPointer, int32_t colorSpace, int32_t outputIndex)
        : m_FormatCode(formatCode), m_RowBytes(rowBytes), m_SystemOutputSize{systemOutputWidth, systemOutputHeight},
          m_OutputPointer(outputPointer), m_ColorSpace(colorSpace), m_OutputIndex(outputIndex)
    {
    }
    ~ZorvaGPUTextureUpdater() override = default;

    const int32_t m_FormatCode;
    const int32_t m_RowBytes;
    // Kept for whoever inspects the updater; no operation reads them.
    const int32_t m_SystemOutputSize[2];
    uint8_t* const m_OutputPointer;
    const int32_t m_ColorSpace;
    const int32_t m_OutputIndex;
};
