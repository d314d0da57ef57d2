#include "Modules/VFX/Public/VFXFrameBatch.h"

#include "Modules/VFX/Public/VFXManager.h"

namespace
{
namespace vfxbatch
{
// Entries of {kind, a, b, c}; counts in the raw buffer; five argument words and two additional words each.
constexpr uint32_t kEntrySize = 16;
constexpr uint32_t kRawStride = 16;
constexpr uint32_t kIndirectStride = 20;
constexpr uint32_t kAdditionalStride = 8;
constexpr float kGrowthFactor = 2.0f;
} // namespace vfxbatch
} // namespace

VFXFrameBatch::VFXFrameBatch(MemLabelId label)
    : m_UpdateList(label), m_RenderList(label),
      m_IndirectArgs(label, vfxbatch::kEntrySize, vfxbatch::kRawStride, vfxbatch::kIndirectStride,
                     vfxbatch::kAdditionalStride, vfxbatch::kGrowthFactor)
{
}

void VFXFrameBatch::Reset(Camera* mainCamera)
{
    m_UpdateList.Reset();
    m_RenderList.Reset();
    m_IndirectArgs.ResetCount();
    m_NeededCameraBuffers = 0;
    m_CameraInfo.mainCamera = mainCamera;
}

void VFXFrameBatch::ProcessUpdateList()
{
    m_IndirectArgs.Upload();
    if (m_IndirectArgs.GetCount() != 0)
    {
        // Each layer's draws read arguments filled from what that layer's own steps counted.
        VFXFrameBatch* self = this;
        const uint32_t highest = m_UpdateList.GetHighestLayer();
        for (uint32_t layer = 0; layer <= highest; ++layer)
            PushCommand(m_UpdateList, (layer << 16) | kVFXLastStepOfLayer, &VFXManager::FillIndirectArgsCommand,
                        nullptr, &self, sizeof(self), alignof(VFXFrameBatch*));
    }
    m_UpdateList.Execute();
}
