#pragma once
// ZorvaEngine.SendMouseEvents: the engine-driven dispatcher that turns the mouse (here the touches, which the
// engine presents as the mouse) into messages to the game objects under the pointer: OnMousePress,
// OnMouseDragging, OnMouseClick, OnMouseRelease, OnMouseArrive, OnMouseHover and OnMouseLeave. The engine
// calls DoSendMouseEvents once a frame; the immediate-mode GUI calls SetMouseMoved when it took the mouse.
// Three hit slots are kept apart: the GUI layer's, the 3D rays' and the 2D rays'.
//
// The dispatcher reaches the cameras through MouseEventCameras, the camera queries it needs. The camera script
// class answers them unless another answerer is set (tests set their own).

#include "ScriptAPI/Core/Ray.h"
#include "ScriptAPI/Core/Rect.h"
#include "ScriptAPI/Core/Vector3.h"

#include "Tarvik/Array.h"
#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace ZorvaEngine
{
class Component;
class GameObject;

// The camera queries of the dispatcher, one camera (a camera component) at a time.
class MouseEventCameras
{
public:
    virtual ~MouseEventCameras() = default;
    virtual int32_t AllCamerasCount() = 0;
    // Fills the array (of AllCamerasCount entries): screen cameras first, each group by ascending depth.
    virtual void GetAllCameras(Tarvik::Array<Component*>* cameras) = 0;
    virtual bool HasTargetTexture(Component* camera) = 0;
    virtual int32_t TargetDisplay(Component* camera) = 0;
    virtual Rect PixelRect(Component* camera) = 0;
    // False when the camera has no GUI layer; else `element` is the game object of the GUI element under
    // the position, null for none.
    virtual bool HitTestGuiLayer(Component* camera, Vector3 position, GameObject*& element) = 0;
    virtual int32_t EventMask(Component* camera) = 0;
    virtual int32_t CullingMask(Component* camera) = 0;
    // 1 skybox, 2 solid colour, 3 depth only, 4 nothing.
    virtual int32_t ClearFlags(Component* camera) = 0;
    virtual float NearClipPlane(Component* camera) = 0;
    virtual float FarClipPlane(Component* camera) = 0;
    virtual Ray ScreenPointToRay(Component* camera, Vector3 position) = 0;
    // The game objects the camera's 3D and 2D ray queries hit, or null.
    virtual GameObject* RaycastTry(Component* camera, Ray ray, float distance, int32_t layerMask) = 0;
    virtual GameObject* RaycastTry2D(Component* camera, Ray ray, float distance, int32_t layerMask) = 0;
};

// Null: the camera class's answers (CameraMouseEventCameras, in Camera.cpp).
void SetMouseEventCameras(MouseEventCameras* cameras);
MouseEventCameras& GetMouseEventCameras();
MouseEventCameras& CameraMouseEventCameras();

class SendMouseEvents final : public Tarvik::Object
{
    TARVIK_CLASS(SendMouseEvents, Tarvik::Object)

public:
    // What was hit and through which camera; set only while both still exist.
    struct HitInfo
    {
        TARVIK_STRUCT(HitInfo)

        GameObject* target = nullptr;
        Component* camera = nullptr;

        bool IsSet() const;
        bool operator==(const HitInfo& other) const;
        void SendMessage(Tarvik::String* name) const;
    };

    static void SetMouseMoved();
    static void DoSendMouseEvents(int32_t skipTextureCameras);

    static void InitializeClass();

    static bool guiTookMouse;
    static Tarvik::Array<HitInfo>* previousHits;
    static Tarvik::Array<HitInfo>* pressHits;
    static Tarvik::Array<HitInfo>* frameHits;
    static Tarvik::Array<Component*>* cameraBuffer;
    // The message names, made once so that a frame allocates none.
    static Tarvik::Array<Tarvik::String*>* messageNames;

private:
    static void HitTestGuiLayer(Component* camera, Vector3 position, HitInfo& hit);
    static void SendEvents(int32_t slot, HitInfo hit);
};
} // namespace ZorvaEngine
