#pragma once
// The engine's start-up splash, shown in the headset while a display plug-in drives it: the engine logo on a
// quad a metre in front of the viewer, following the head with a lag and never rolling, while the first scene
// loads in the background. The scene may activate only once the splash has shown for its whole duration and the
// load is ready; then the splash's objects go with the old scene. Main thread only.

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>

class AsyncOperation;
class GameObject;
class Transform;

class XRSplashScreen
{
public:
    // What the splash waits on, replaceable by tests: the clock (real-time seconds), the start of the first
    // scene's load (one reference for the caller) and whether that load is ready and waits for activation.
    struct Hooks
    {
        double (*now)();
        AsyncOperation* (*loadFirstScene)();
        bool (*isWaitingForActivation)(AsyncOperation* operation);
    };
    static void SetHooks(const Hooks* hooks);

    XRSplashScreen();
    virtual ~XRSplashScreen();
    XRSplashScreen(const XRSplashScreen&) = delete;
    XRSplashScreen& operator=(const XRSplashScreen&) = delete;

    // True while the splash goes on.
    bool Update();
    // The quad's local scale for a logo of this width / height at this size: its longer side is `scale`.
    static Vector3f QuadScale(float aspect, float scale);

    GameObject* GetCameraObject() const { return m_Camera; }
    GameObject* GetRootObject() const { return m_Root; }
    GameObject* GetQuad() const { return m_Quad; }
    float GetFollowFraction() const { return m_FollowFraction; }
    float GetFollowVelocity() const { return m_FollowVelocity; }
    bool IsShowing() const { return m_Showing; }

private:
    void BuildQuad(float scale);
    void FollowHead(double now);

    GameObject* m_Camera = nullptr;
    GameObject* m_Root = nullptr;
    GameObject* m_Quad = nullptr;
    AsyncOperation* m_Load = nullptr;
    bool m_Started = false;
    bool m_Showing = true;
    double m_StartTime = 0.0;
    double m_Duration = 4.5;
    double m_EndTime = 0.0;
    float m_Distance = 1.0f;
    bool m_FollowHead = true;
    bool m_HasFollowRotation = false;
    float m_FollowFraction = 0.0f;
    float m_FollowVelocity = 0.0f;
    double m_LastUpdateTime = 0.0;
};
