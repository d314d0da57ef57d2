#pragma once
// The start-up splash shown in the headset: a logo on a quad in front of the viewer that follows the head with a
// lag and never rolls, fades at the end, and holds back the first scene's activation until it has shown its whole
// time and the load is ready; then the splash's objects go with the old scene. Main thread only.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>

class AsyncOperation;
class GameObject;
class IVRDevice;
class Transform;

struct VRSplashSettings
{
    int32_t followMode = 1; // 1: the quad lazily follows the head
    bool loadAsynchronously = true;
    float duration = 4.5f; // seconds, the fade included
    ColorRGBAf backgroundColor = ColorRGBAf(77.0f / 255.0f, 77.0f / 255.0f, 77.0f / 255.0f, 1.0f);
    float quadDistance = 1.0f;
    Vector3f cameraPosition = Vector3f(0.0f, 0.0f, 0.0f);
    float fadeDuration = 0.0f;
    bool escapeQuits = false;
};

// Told the head rotation, the quad's offset from the camera and that offset's velocity at every follow step.
typedef void (*VRSplashPoseCallback)(const Quaternionf& head, const Vector3f& offset, const Vector3f& velocity);

class VRSplashScreen
{
public:
    // What the splash waits on, replaceable by tests: the clock (real-time seconds), the start of the first
    // scene's background load (one reference for the caller), whether that load is ready and waits for
    // activation, and the synchronous hand-over (unload the splash's scene, load the first one).
    struct Hooks
    {
        double (*now)();
        AsyncOperation* (*loadFirstScene)();
        bool (*isWaitingForActivation)(AsyncOperation* operation);
        void (*loadFirstSceneNow)();
    };
    static void SetHooks(const Hooks* hooks);
    // Whether the player asks for a splash in the headset: the engine's splash screen is on, or its headset
    // splash image resolves. A headset whose plug-in or display brings no image of its own shows nothing else.
    static bool IsConfigured();

    // `device` is offered the image and told when the splash ends; null for none.
    VRSplashScreen(const VRSplashSettings& settings, IVRDevice* device);
    virtual ~VRSplashScreen();
    VRSplashScreen(const VRSplashScreen&) = delete;
    VRSplashScreen& operator=(const VRSplashScreen&) = delete;

    // True while the splash goes on.
    bool Update(VRSplashPoseCallback callback);
    // The quad's local scale for a logo of this width / height at this size: its longer side is `scale`.
    static Vector3f QuadScale(float aspect, float scale);
    // The texture shown: this one when it resolves, else the player's headset splash image, else the engine logo.
    void ShowImage(int32_t textureID, float scale);
    void Fade(float t);

    GameObject* GetCameraObject() const;
    GameObject* GetRootObject() const;
    GameObject* GetQuad() const;
    float GetFollowFraction() const { return m_FollowFraction; }
    float GetFollowVelocity() const { return m_FollowVelocity; }
    bool IsShowing() const { return m_Showing; }

private:
    void CreateQuad(Transform& parent, int32_t textureID, const Vector3f& position, const Vector3f& scale);
    void FollowHead(double now, VRSplashPoseCallback callback);
    void Finish();

    IVRDevice* m_Device = nullptr;
    // Held by ID: a scene load may destroy them while the splash still runs.
    PPtr<GameObject> m_Camera;
    PPtr<GameObject> m_Root;
    PPtr<GameObject> m_Quad;
    AsyncOperation* m_Load = nullptr;
    bool m_Started = false;
    bool m_Showing = true;
    bool m_LoadAsynchronously = true;
    double m_StartTime = 0.0;
    double m_Duration = 4.5;
    double m_FadeDuration = 0.0;
    float m_Distance = 1.0f;
    bool m_FollowHead = true;
    bool m_HasFollowRotation = false;
    float m_FollowFraction = 0.0f;
    float m_FollowVelocity = 0.0f;
    double m_LastUpdateTime = 0.0;
    double m_FadeStartTime = 0.0;
    double m_EndTime = 0.0;
    ColorRGBAf m_BackgroundColor;
    bool m_EscapeQuits = false;
};
