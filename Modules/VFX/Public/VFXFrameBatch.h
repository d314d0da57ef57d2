#pragma once
// The GPU work the effects record in one frame (or in one requested simulation step): the update list, run once
// on compute with a fill of the indirect arguments after each layer, and the render list that every rendering
// camera replays; with the batch's indirect-arguments buffer and the camera information the expressions read.

#include "Modules/VFX/Public/VFXCommandList.h"
#include "Modules/VFX/Public/VFXIndirectArgsBuffer.h"

#include <cstdint>

class Camera;

// Camera buffer types are the bits 1, 2 and 4; a batch keeps one texture per type in bit order.
constexpr uint32_t kVFXCameraBufferTypeCount = 3;

// What the expressions read of the frame's camera: the scene's main camera and a texture instance ID per camera
// buffer type (0 when none).
struct VFXCameraInfo
{
    Camera* mainCamera = nullptr;
    int32_t textures[kVFXCameraBufferTypeCount] = {0, 0, 0};
};

class VFXFrameBatch
{
public:
    explicit VFXFrameBatch(MemLabelId label);

    // A new frame: both lists empty, no indirect-arguments entry, no needed camera buffer, the main camera given.
    // The camera textures stay.
    void Reset(Camera* mainCamera);
    // Uploads the indirect-arguments entries; with at least one, appends the fill command after every layer up to
    // the highest recorded one; then runs the update list.
    void ProcessUpdateList();

    VFXCommandList& GetUpdateList() { return m_UpdateList; }
    VFXCommandList& GetRenderList() { return m_RenderList; }
    VFXIndirectArgsBuffer& GetIndirectArgs() { return m_IndirectArgs; }
    VFXCameraInfo& GetCameraInfo() { return m_CameraInfo; }
    const VFXCameraInfo& GetCameraInfo() const { return m_CameraInfo; }
    uint32_t GetNeededCameraBuffers() const { return m_NeededCameraBuffers; }
    void AddNeededCameraBuffers(uint32_t flags) { m_NeededCameraBuffers |= flags; }

private:
    VFXCommandList m_UpdateList;
    VFXCommandList m_RenderList;
    VFXIndirectArgsBuffer m_IndirectArgs;
    VFXCameraInfo m_CameraInfo;
    uint32_t m_NeededCameraBuffers = 0;
};
