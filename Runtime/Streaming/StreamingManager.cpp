/*
 * Feeds texture streaming its cameras each frame and takes that task over from it while a manager
 * exists. The constructor stops texture streaming from adding cameras itself and installs the
 * player loop hook; the destructor reverses both. The hook finds the manager through its context
 * slot, so a manager outside the slot gathers nothing. Controllers are held by instance ID and
 * resolved again on each gathering.
 */
#include "Runtime/Streaming/StreamingManager.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Callbacks/EngineEventCallbacks.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/TextureStreamingManager.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Streaming/StreamingController.h"

#include <algorithm>

ZORVA_IMPLEMENT_OBJECT(StreamingManager, 342, kTypeNoFlags)
ZORVA_DECLARE_CLASS_REGISTRATION(StreamingController)

void RegisterStreamingClasses()
{
    RegisterClass_StreamingController("Streaming");
    RegisterClass_StreamingManager("Streaming");
}

namespace
{
const ComponentRequirement kStreamingRequirements[] = {{"StreamingController", "Camera"}};
// The count must match the number of entries in the array above.
const ComponentRequirementTable kStreamingRequirementTable = {kStreamingRequirements, 1};

void UpdateStreamingManagerSystem()
{
    if (StreamingManager* manager = GetStreamingManagerPtr())
        manager->GatherCameras();
}
} // namespace

StreamingManager* GetStreamingManagerPtr()
{
    // The slot is filled from data without a class check.
    return object_cast<StreamingManager>(GetManagerPtrFromContext(ManagerContext::kStreamingManager));
}

StreamingManager::StreamingManager(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
    if (TextureStreamingManager* streaming = GetTextureStreamingManagerPtr())
        streaming->SetAddsCamerasItself(false);
    GetPlayerLoopCallbacks().systems[kPlayerLoop_EarlyUpdate_UpdateStreamingManager] = &UpdateStreamingManagerSystem;
}

StreamingManager::~StreamingManager()
{
    m_Controllers.clear();
    // Without a manager texture streaming takes the render manager's cameras again.
    if (TextureStreamingManager* streaming = GetTextureStreamingManagerPtr())
        streaming->SetAddsCamerasItself(true);
    GetPlayerLoopCallbacks().systems[kPlayerLoop_EarlyUpdate_UpdateStreamingManager] = nullptr;
}

void StreamingManager::AddController(InstanceID controller)
{
    // Duplicates are not checked: an ID added twice would be gathered twice, until
    // RemoveController drops both entries.
    m_Controllers.push_front(controller);
}

void StreamingManager::RemoveController(InstanceID controller)
{
    m_Controllers.remove(controller);
}

void StreamingManager::GatherCameras()
{
    TextureStreamingManager* streaming = GetTextureStreamingManagerPtr();
    if (streaming == nullptr || !GetGraphicsCaps().hasMipStreaming || !streaming->IsActive())
        return;
    for (InstanceID id : m_Controllers)
    {
        const StreamingController* controller = PPtr<StreamingController>::FromInstanceID(id);
        // An ID that no longer resolves to a controller is skipped here but stays in the list.
        if (controller == nullptr || !controller->IsCounted())
            continue;
        StreamingCameraRecord record = controller->GetCameraRecord();
        // GetCameraRecord leaves the controller's bias out, so it is filled in before the record
        // is handed over.
        record.mipBias = controller->GetStreamingMipmapBias();
        streaming->AddCamera(record);
    }

    const QualitySettings* quality = GetQualitySettingsPtr();
    if (quality == nullptr || !quality->GetCurrent().streamingMipmapsAddAllCameras)
        return;
    RenderManager& renders = GetRenderManager();
    dynamic_array<Camera*> cameras(renders.GetCameraCount(), kMemTempAlloc);
    // The array starts at the camera count and is then cut to the number GetAllCameras reports, so
    // the loop doesn't read unfilled entries.
    cameras.resize_uninitialized(renders.GetAllCameras(cameras.data(), cameras.size()));
    // The test is for the component's presence, not its state. A counted controller's camera is
    // therefore not added twice, and a camera whose controller is disabled is not added at all.
    for (Camera* camera : cameras)
        if (camera->GetGameObject().QueryComponent<StreamingController>() == nullptr)
            streaming->AddCamera(StreamingCameraRecordOf(*camera));
}

void RegisterStreamingModule()
{
    // The callbacks keep the table's address, so the table needs static storage.
    GetEngineEventCallbacks().requirementTables.push_back(&kStreamingRequirementTable);
}
