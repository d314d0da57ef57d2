#pragma once
// ZorvaEngine.SendMouseEvents: the engine-driven dispatcher that turns the mouse (here the touches, which the
// engine presents as the mouse) into messages to the game objects under the pointer: OnMousePress,
// OnMouseDragging, OnMouseClick, OnMouseRelease, OnMouseArrive, OnMouseHover and OnMouseLeave. The engine
// calls DoSendMouseEvents once a frame; the immediate-mode GUI calls SetMouseMoved when it took the mouse.
// Three hit slots are kept apart: the GUI layer's, the 3D rays' and the 2D rays'.
// Cameras are asked through the camera script class: their list, target, rectangle and ray queries.

#include "ScriptAPI/Core/Vector3.h"

#include "Tarvik/Array.h"
#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace ZorvaEngine
{
class Camera;
class GameObject;

class SendMouseEvents final : public Tarvik::Object
{
    TARVIK_CLASS(SendMouseEvents, Tarvik::Object)

public:
    // What was hit and through which camera; set only while both still exist.
    struct HitInfo
    {
        TARVIK_STRUCT(HitInfo)

        GameObject* target = nullptr;
        Camera* camera = nullptr;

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
    static Tarvik::Array<Camera*>* cameraBuffer;
    // The message names, made once so that a frame allocates none.
    static Tarvik::Array<Tarvik::String*>* messageNames;

private:
    static void HitTestGuiLayer(Camera* camera, Vector3 position, HitInfo& hit);
    static void SendEvents(int32_t slot, HitInfo hit);
};
} // namespace ZorvaEngine
