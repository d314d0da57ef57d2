/*
 * Plays the start-up splash and hands over to the first scene. The constructor makes a camera and
 * a root; the rest is driven by Update, to be called until it returns false. Its first call makes
 * the quad and starts any background load; later ones move the quad with the head, fade it, wait
 * for the load, hide the root and, one call later, activate the scene or load it synchronously.
 * Clock and loading go through s_Hooks, shared by all splashes. The objects are looked up by ID
 * again, since a scene change can take them between calls.
 */
#include "Modules/VR/VRSplashScreen.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/PlayerStartup.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/PreloadManager/PreloadManagerOperation.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr uint32_t kSplashHideFlags = 61;
constexpr float kRadiansToDegrees = 57.2957763671875f;
// Within this many degrees of the view the splash slows down and stops.
constexpr float kFollowDeadZone = 7.5f;
// Has four roles in FollowHead: the speed-up per second outside the dead zone, the braking per
// second for each degree inside it, the largest velocity, and the largest share of the remaining
// turn made in one step.
constexpr float kFollowLimit = 0.05f;
constexpr int kSplashEulerOrder = 4;
constexpr int32_t kEscapeKey = 27;

double RealTimeNow()
{
    return TimeManager::GetRealTime();
}

AsyncOperation* LoadFirstSceneInBackground()
{
    return PlayerLoadFirstScene(true);
}

bool LoadWaitsForActivation(AsyncOperation* operation)
{
    auto* preload = dynamic_cast<PreloadManagerOperation*>(operation);
    return preload != nullptr && preload->GetState() == PreloadManagerOperation::kPerformed;
}

void LoadFirstSceneNow()
{
    UnloadGameScene();
    PlayerLoadFirstScene(false);
}

const VRSplashScreen::Hooks kEngineHooks = {&RealTimeNow, &LoadFirstSceneInBackground, &LoadWaitsForActivation,
                                            &LoadFirstSceneNow};
const VRSplashScreen::Hooks* s_Hooks = &kEngineHooks;

Transform& TransformOf(GameObject& go)
{
    return *go.QueryComponent<Transform>();
}

Vector3f Forward(const Quaternionf& q)
{
    return RotateVectorByQuat(q, Vector3f(0.0f, 0.0f, 1.0f));
}

Texture2D* TextureFromID(int32_t id)
{
    return id != 0 ? object_cast<Texture2D>(Object::IDToPointer(id)) : nullptr;
}

Texture2D* PlayerSplashImage()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr ? object_cast<Texture2D>(static_cast<Object*>(settings->m_VirtualRealitySplashScreen))
                               : nullptr;
}

void SetVertexColors(Mesh& mesh, float c)
{
    const std::vector<ColorRGBAf> colors(mesh.GetVertexCount(), ColorRGBAf(c, c, c, c));
    mesh.SetColors(colors.data(), uint32_t(colors.size()));
}
} // namespace

// The pointer is kept, not the contents, so a caller's Hooks must live until SetHooks is called
// again. Null brings the engine's own back. Update calls the other three unchecked;
// loadFirstSceneNow alone may be null.
void VRSplashScreen::SetHooks(const Hooks* hooks)
{
    s_Hooks = hooks != nullptr ? hooks : &kEngineHooks;
}

bool VRSplashScreen::IsConfigured()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && (settings->m_ShowZorvaSplashScreen || PlayerSplashImage() != nullptr);
}

VRSplashScreen::VRSplashScreen(const VRSplashSettings& settings, IVRDevice* device)
    : m_Device(device), m_LoadAsynchronously(settings.loadAsynchronously), m_Duration(settings.duration),
      m_FadeDuration(settings.fadeDuration), m_Distance(settings.quadDistance), m_FollowHead(settings.followMode == 1),
      m_BackgroundColor(settings.backgroundColor), m_EscapeQuits(settings.escapeQuits)
{
    m_Camera = &CreateGameObject("camera", "Transform", "Camera", nullptr);
    TransformOf(*m_Camera).SetPosition(settings.cameraPosition);
    // The player's own image carries its background.
    if (PlayerSplashImage() != nullptr)
        m_BackgroundColor = ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
    if (Camera* camera = m_Camera->QueryComponent<Camera>())
    {
        camera->SetClearFlags(Camera::kSolidColor);
        camera->SetBackgroundColor(m_BackgroundColor);
    }
    m_Root = &CreateGameObject("SplashRootObject", "Transform", nullptr);
    // The root sits at the camera's position, so the quad's local z set in ShowImage is its
    // distance from the viewer.
    TransformOf(*m_Root).SetPosition(TransformOf(*m_Camera).GetPosition());
}

// The objects belong to the scene they were made in and go with it.
// A splash ended early (the player quit while it showed) still lets go of the load it held.
VRSplashScreen::~VRSplashScreen()
{
    if (m_Load != nullptr)
        m_Load->Release();
}

// The longer side keeps the full scale and the other shrinks by the aspect. At scale 1 an aspect
// of 2 gives (1, 0.5, 1) and an aspect of 0.5 gives (0.5, 1, 1).
Vector3f VRSplashScreen::QuadScale(float aspect, float scale)
{
    return Vector3f(std::min(aspect, 1.0f) * scale, (aspect > 1.0f ? 1.0f / aspect : 1.0f) * scale, 1.0f);
}

void VRSplashScreen::ShowImage(int32_t textureID, float scale)
{
    Texture2D* texture = TextureFromID(textureID);
    if (texture == nullptr)
        texture = PlayerSplashImage();
    if (texture == nullptr)
        texture = GetBuiltinResourceStore().GetResource<Texture2D>("ZorvaSplash-cube.png");
    // The height check also keeps the aspect below from dividing by zero. After this return there
    // is no quad, yet Update still runs its full time and the load.
    if (texture == nullptr || texture->GetDataHeight() <= 0 || GetRootObject() == nullptr)
        return;
    const Vector3f size = QuadScale(float(texture->GetDataWidth()) / float(texture->GetDataHeight()), scale);
    const Vector3f position(0.0f, 0.0f, -3.0f);
    const bool deviceShows = m_Device != nullptr && m_Device->ShowDeviceSplash(intptr_t(texture->GetInstanceID()),
                                                                               reinterpret_cast<intptr_t>(&position),
                                                                               reinterpret_cast<intptr_t>(&size)) != 0;
    const Vector3f local(0.0f, 0.0f, m_Distance);
    if (!deviceShows)
    {
        CreateQuad(TransformOf(*m_Root), texture->GetInstanceID(), local, size);
        return;
    }
    CreateQuad(TransformOf(*m_Root), texture->GetInstanceID(), local, Vector3f(size.x * 0.5f, size.y, 1.0f));
    // The plug-in draws the image itself: the splash camera stays out of the eye textures.
    if (Camera* camera = m_Camera->QueryComponent<Camera>())
        camera->SetTargetEye(0);
}

void VRSplashScreen::CreateQuad(Transform& parent, int32_t textureID, const Vector3f& position, const Vector3f& scale)
{
    m_Quad = &CreateGameObject("Quad", "Transform", "MeshFilter", "MeshRenderer", nullptr);
    if (MeshFilter* filter = m_Quad->QueryComponent<MeshFilter>())
    {
        filter->SetSharedMesh(GetBuiltinResourceStore().GetResource<Mesh>("Quad.fbx"));
        // The colours go to the filter's instantiated mesh rather than to the built-in one fetched
        // above. 0.5 is the full-strength value that Fade starts from.
        if (filter->GetSharedMesh() != nullptr)
            if (Mesh* mesh = filter->GetInstantiatedMesh())
                SetVertexColors(*mesh, 0.5f);
    }
    ScriptMapper* shaders = GetScriptMapperPtr();
    Shader* shader = shaders != nullptr ? shaders->FindShader("Hidden/Internal-GUITexture") : nullptr;
    if (shader != nullptr)
        if (Material* material = Material::CreateMaterial(shader, kSplashHideFlags))
        {
            material->SetTexture(GetPropertyID("_MainTex"), TextureFromID(textureID));
            if (MeshRenderer* renderer = m_Quad->QueryComponent<MeshRenderer>())
            {
                renderer->SetMaterialCount(1);
                renderer->SetMaterial(material->GetInstanceID(), 0);
            }
        }
    Transform& quad = TransformOf(*m_Quad);
    // Parent first, local values after: the flag alone would leave the quad with the world pose it
    // was created with.
    quad.SetParent(&parent, Transform::kWorldPositionStays);
    quad.SetLocalPosition(position);
    quad.SetLocalScale(scale);
}

bool VRSplashScreen::Update(VRSplashPoseCallback callback)
{
    if (m_EscapeQuits)
        if (InputManager* input = GetInputManagerPtr())
            if (input->GetKeyDown(kEscapeKey) || input->GetKeyUp(kEscapeKey))
            {
                input->RequestQuit(0);
                return false;
            }
    // Its objects went with a scene that was replaced: nothing is left to show, and the first scene's load
    // must not stay held back.
    if (GetCameraObject() == nullptr || GetRootObject() == nullptr)
    {
        if (m_Load != nullptr)
        {
            m_Load->SetAllowSceneActivation(true);
            m_Load->Release();
            m_Load = nullptr;
        }
        // Finish clears the IDs, so a non-null ID here means it has not run yet; the device is
        // told of the end once, however often Update is called afterwards.
        if (!m_Camera.IsNull())
            Finish();
        return false;
    }
    const double now = s_Hooks->now();
    if (!m_Started)
    {
        ShowImage(0, 1.0f);
        if (m_LoadAsynchronously)
        {
            // Activation is blocked right after the start; otherwise the finished load could
            // replace the scene that holds the splash before its time is up.
            m_Load = s_Hooks->loadFirstScene();
            if (m_Load != nullptr)
                m_Load->SetAllowSceneActivation(false);
        }
        m_StartTime = now;
        // With a duration of 4.5 and a fade of 1 the fade starts at 3.5 s and ends at 4.5 s. The
        // clock was read before ShowImage, so the time taken to build the splash counts as shown.
        m_FadeStartTime = now + (m_Duration - m_FadeDuration);
        m_EndTime = m_FadeStartTime + m_FadeDuration;
        m_Started = true;
        return true;
    }
    if (now < m_FadeStartTime)
    {
        if (m_Showing && m_FollowHead)
            FollowHead(now, callback);
        return true;
    }
    if (m_Showing)
    {
        // A fade of zero skips the division. With a fade of 1 s, half a second before the end
        // gives t = 0.5; past the end t exceeds 1 and the code goes on to wait for the load.
        if (m_FadeDuration > 0.0)
        {
            const double t = 1.0 - (m_EndTime - now) / m_FadeDuration;
            if (t <= 1.0)
            {
                Fade(float(t));
                return true;
            }
        }
        // Without a load (its error is logged) there is nothing to wait for.
        if (m_LoadAsynchronously && m_Load != nullptr && !s_Hooks->isWaitingForActivation(m_Load))
            return true;
        m_Root->SetActive(false);
        m_Showing = false;
        return true;
    }
    if (!m_LoadAsynchronously)
    {
        // Finish comes first, since the hand-over unloads the scene with the splash's objects in
        // it.
        Finish();
        if (s_Hooks->loadFirstSceneNow != nullptr)
            s_Hooks->loadFirstSceneNow();
        return false;
    }
    if (m_Load != nullptr)
    {
        m_Load->SetAllowSceneActivation(true);
        if (!m_Load->IsDone())
            return true;
    }
    Finish();
    if (m_Load != nullptr)
        m_Load->Release();
    m_Load = nullptr;
    return false;
}

GameObject* VRSplashScreen::GetCameraObject() const
{
    return m_Camera.Dereference();
}

GameObject* VRSplashScreen::GetRootObject() const
{
    return m_Root.Dereference();
}

GameObject* VRSplashScreen::GetQuad() const
{
    return m_Quad.Dereference();
}

// Destroys nothing: it forgets the objects and tells the device. A further Update then finds no
// camera and returns false.
void VRSplashScreen::Finish()
{
    m_Camera = PPtr<GameObject>();
    m_Root = PPtr<GameObject>();
    m_Quad = PPtr<GameObject>();
    if (m_Device != nullptr)
        m_Device->HideDeviceSplash();
}

// t runs from 0, fully shown, to 1, gone. Each call works from the stored background and the fixed
// 0.5, not from what the last call wrote, so steps do not add up: t = 0.25 gives vertex colours of
// 0.375 whichever t came before.
void VRSplashScreen::Fade(float t)
{
    GameObject* quad = FindGameObjectByPath("Quad");
    if (quad != nullptr)
        if (MeshFilter* filter = quad->QueryComponent<MeshFilter>())
            if (Mesh* mesh = filter->GetSharedMesh())
                SetVertexColors(*mesh, 0.5f * (1.0f - t));
    if (GetCameraObject() == nullptr)
        return;
    if (Camera* camera = m_Camera->QueryComponent<Camera>())
    {
        camera->SetClearFlags(Camera::kSolidColor);
        const float k = 1.0f - t;
        camera->SetBackgroundColor(ColorRGBAf(m_BackgroundColor.r * k, m_BackgroundColor.g * k, m_BackgroundColor.b * k,
                                              m_BackgroundColor.a * k));
    }
}

// The first step puts the quad straight in front of the head. Later steps turn it by
// m_FollowFraction of what is left, and that share is itself driven by m_FollowVelocity, so the
// quad starts and stops gently. A fraction of 0.05 with 40 degrees left turns it 2 degrees in that
// step.
void VRSplashScreen::FollowHead(double now, VRSplashPoseCallback callback)
{
    Transform& camera = TransformOf(*m_Camera);
    Transform& root = TransformOf(*m_Root);
    const Quaternionf view = camera.GetRotation();
    const float dt = float(now - m_LastUpdateTime);
    m_LastUpdateTime = now;
    const Vector3f previousOffset = root.GetPosition() - camera.GetPosition();
    const bool first = !m_HasFollowRotation;
    Quaternionf rotation = view;
    if (first)
        m_HasFollowRotation = true;
    else
    {
        const Quaternionf current = root.GetRotation();
        // Rounding can bring the product of two unit vectors just above 1, where acos gives NaN.
        // Comparing forward directions leaves roll out of the angle.
        const float cosine = std::clamp(Dot(Forward(current), Forward(view)), -1.0f, 1.0f);
        const float angle = std::acos(cosine) * kRadiansToDegrees;
        // At 30 degrees and dt = 0.02 the velocity grows by 0.05 * 0.02 = 0.001, so it needs a
        // second to reach its cap from rest. At 5 degrees it drops by 0.05 * 5 * 0.02 = 0.005:
        // from the cap it is at zero in ten steps and then pulls the fraction back down.
        m_FollowVelocity += (angle < kFollowDeadZone ? -kFollowLimit * angle : kFollowLimit) * dt;
        m_FollowVelocity = std::clamp(m_FollowVelocity, -kFollowLimit, kFollowLimit);
        m_FollowFraction += m_FollowVelocity * dt;
        if (m_FollowFraction < 0.0f)
        {
            // The velocity is cleared with the fraction; left negative, it would delay the next
            // start.
            m_FollowFraction = 0.0f;
            m_FollowVelocity = 0.0f;
        }
        else if (m_FollowFraction > kFollowLimit)
            m_FollowFraction = kFollowLimit;
        rotation = Slerp(current, view, m_FollowFraction);
    }
    // The splash turns and tilts with the head but never rolls.
    Vector3f euler = QuaternionToEuler(rotation, kSplashEulerOrder);
    euler.z = 0.0f;
    rotation = EulerToQuaternion(euler, kSplashEulerOrder);
    const Vector3f offset = Forward(rotation) * m_Distance;
    root.SetPosition(camera.GetPosition() + offset);
    root.SetRotation(rotation);
    if (callback != nullptr)
    {
        // The first step has no earlier offset to compare with, and a repeated clock value would
        // make dt zero in the division.
        const Vector3f velocity = first || dt <= 0.0f ? Vector3f(0.0f, 0.0f, 0.0f) : (offset - previousOffset) / dt;
        callback(view, offset, velocity);
    }
}
