#pragma once
// Puts a camera into the set texture streaming measures from: the camera beside it on its game object, or
// the object's own position when there is none, with a mip bias of its own. While enabled and active it
// sits in the streaming manager's list. It can keep a disabled camera's view counted for a while
// (preloading) and, when that time runs out, switch from another camera to its own.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Graphics/TextureStreamingManager.h"

class Camera;

class StreamingController : public Behaviour
{
    ZORVA_DECLARE_OBJECT(StreamingController, Behaviour)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    static constexpr int kExecutionOrder = -1;

    StreamingController(MemLabelId label, ObjectCreationMode mode);
    ~StreamingController() override;

    void Reset() override;
    // Runs the preload countdown while the world plays.
    void Update() override;

    float GetStreamingMipmapBias() const { return m_StreamingMipmapBias; }
    void SetStreamingMipmapBias(float bias) { m_StreamingMipmapBias = bias; }

    // Carries a preload: `timeLeft` seconds (0 for no limit); at the end the own camera is enabled and
    // `cameraToDisable` disabled when `activateCameraOnTimeout` is set.
    void SetPreload(float timeLeft, bool activateCameraOnTimeout, Camera* cameraToDisable);
    bool IsPreloading() const { return m_Preloading; }
    float GetPreloadTimeLeft() const { return m_PreloadTimeLeft; }

    // Without a camera on the object always; with one while it is enabled and active, else while preloading.
    bool IsCounted() const;
    // The camera's, or the object's position with field of view 60 and the screen's height; bias not included.
    StreamingCameraRecord GetCameraRecord() const;

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    Camera* GetCamera() const;

    float m_StreamingMipmapBias;
    float m_PreloadTimeLeft;
    bool m_Preloading;
    bool m_ActivateCameraOnTimeout;
    PPtr<Camera> m_CameraToDisable;
    BehaviourListNode m_UpdateNode;
};
