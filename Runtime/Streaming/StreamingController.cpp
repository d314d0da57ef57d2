/*
 * Decides whether and from where a controller's view counts for texture streaming, and runs the
 * preload that keeps a disabled camera's view counted. SetPreload arms the preload and Update ends
 * it, either when the own camera is enabled or when the time is spent. The streaming manager reads
 * the result through IsCounted and GetCameraRecord. AddToManager and RemoveFromManager mirror each
 * other: one links the update node and lists the controller, the other undoes both.
 */
#include "Runtime/Streaming/StreamingController.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Streaming/StreamingManager.h"
#include "Runtime/Transform/Transform.h"

ZORVA_IMPLEMENT_OBJECT(StreamingController, 1542919678, kTypeNoFlags)

template <class TransferFunction> void StreamingController::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Of this class's own fields only the bias is transferred; a running preload is not saved.
    transfer.Transfer(m_StreamingMipmapBias, "m_StreamingMipmapBias");
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(StreamingController)

StreamingController::StreamingController(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_StreamingMipmapBias(0.0f), m_PreloadTimeLeft(0.0f), m_Preloading(false),
      m_ActivateCameraOnTimeout(false), m_UpdateNode(this)
{
}

StreamingController::~StreamingController() = default;

void StreamingController::Reset()
{
    Super::Reset();
    m_StreamingMipmapBias = 0.0f;
    m_PreloadTimeLeft = 0.0f;
    m_Preloading = false;
    m_ActivateCameraOnTimeout = false;
}

void StreamingController::SetPreload(float timeLeft, bool activateCameraOnTimeout, Camera* cameraToDisable)
{
    m_Preloading = true;
    // Negative times become 0, which Update treats as no limit.
    m_PreloadTimeLeft = timeLeft > 0.0f ? timeLeft : 0.0f;
    m_ActivateCameraOnTimeout = activateCameraOnTimeout;
    m_CameraToDisable = PPtr<Camera>(cameraToDisable);
}

Camera* StreamingController::GetCamera() const
{
    return GetGameObjectPtr() != nullptr ? GetGameObject().QueryComponent<Camera>() : nullptr;
}

bool StreamingController::IsCounted() const
{
    const Camera* camera = GetCamera();
    if (camera == nullptr || camera->IsActiveAndEnabled())
        return true;
    return m_Preloading;
}

StreamingCameraRecord StreamingController::GetCameraRecord() const
{
    if (Camera* camera = GetCamera())
        return StreamingCameraRecordOf(*camera);
    StreamingCameraRecord record;
    if (GetGameObjectPtr() != nullptr)
        if (Transform* transform = GetGameObject().GetTransformPtr())
            record.position = transform->GetPosition();
    record.fieldOfView = 60.0f;
    const ScreenManager* screen = GetScreenManagerPtr();
    // The height is 0 when there is no screen manager.
    record.pixelHeight = screen != nullptr ? screen->GetHeight() : 0;
    return record;
}

void StreamingController::Update()
{
    if (!IsWorldPlaying() || !m_Preloading)
        return;
    Camera* camera = GetCamera();
    // An enabled camera is counted without a preload, so the preload ends here and the camera
    // switch below is skipped.
    if (camera != nullptr && camera->IsActiveAndEnabled())
    {
        m_Preloading = false;
        return;
    }
    if (m_PreloadTimeLeft == 0.0f)
        return;
    const float dt = GetTimeManager().GetDeltaTime();
    if (dt <= m_PreloadTimeLeft)
    {
        m_PreloadTimeLeft -= dt;
        return;
    }
    // Reached when the frame's step exceeds the time left: 0.5 seconds at 0.2 per frame leaves
    // 0.3, then 0.1, and the third frame ends the preload.
    m_Preloading = false;
    if (!m_ActivateCameraOnTimeout)
        return;
    // Ours first, so that one of the two stays enabled throughout.
    if (camera != nullptr)
        camera->SetEnabled(true);
    // SetPreload accepts a null camera; then only the own camera is switched.
    if (Camera* other = m_CameraToDisable)
        other->SetEnabled(false);
}

void StreamingController::AddToManager()
{
    GetBehaviourManager().LinkIntoOrderList(m_UpdateNode, kExecutionOrder);
    if (StreamingManager* manager = GetStreamingManagerPtr())
        manager->AddController(GetInstanceID());
}

void StreamingController::RemoveFromManager()
{
    GetBehaviourManager().UnlinkFromList(m_UpdateNode);
    if (StreamingManager* manager = GetStreamingManagerPtr())
        manager->RemoveController(GetInstanceID());
}
