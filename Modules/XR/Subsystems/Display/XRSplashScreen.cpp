#include "Modules/XR/Subsystems/Display/XRSplashScreen.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Misc/GameObjectUtility.h"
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
constexpr float kRadiansToDegrees = 57.295776f;
// Within this many degrees of the view the splash slows down and stops.
constexpr float kFollowDeadZone = 7.5f;
constexpr float kFollowLimit = 0.05f;
constexpr int kSplashEulerOrder = 4;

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

const XRSplashScreen::Hooks kEngineHooks = {&RealTimeNow, &LoadFirstSceneInBackground, &LoadWaitsForActivation};
const XRSplashScreen::Hooks* s_Hooks = &kEngineHooks;

Transform& TransformOf(GameObject& go)
{
    return *go.QueryComponent<Transform>();
}

Vector3f Forward(const Quaternionf& q)
{
    return RotateVectorByQuat(q, Vector3f(0.0f, 0.0f, 1.0f));
}
} // namespace

void XRSplashScreen::SetHooks(const Hooks* hooks)
{
    s_Hooks = hooks != nullptr ? hooks : &kEngineHooks;
}

XRSplashScreen::XRSplashScreen()
{
    m_Camera = &CreateGameObject("camera", "Transform", "Camera", nullptr);
    TransformOf(*m_Camera).SetPosition(Vector3f(0.0f, 0.0f, 0.0f));
    if (Camera* camera = m_Camera->QueryComponent<Camera>())
    {
        camera->SetClearFlags(Camera::kSolidColor);
        camera->SetBackgroundColor(ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f));
    }
    m_Root = &CreateGameObject("SplashRootObject", "Transform", nullptr);
    TransformOf(*m_Root).SetPosition(TransformOf(*m_Camera).GetPosition());
}

// The objects belong to the scene they were made in and go with it.
XRSplashScreen::~XRSplashScreen() = default;

void XRSplashScreen::BuildQuad(float scale)
{
    Texture2D* logo = GetBuiltinResourceStore().GetResource<Texture2D>("ZorvaSplash-cube.png");
    if (logo == nullptr || logo->GetDataHeight() <= 0)
        return;
    const Vector3f quadScale = QuadScale(float(logo->GetDataWidth()) / float(logo->GetDataHeight()), scale);

    m_Quad = &CreateGameObject("Quad", "Transform", "MeshFilter", "MeshRenderer", nullptr);
    if (MeshFilter* filter = m_Quad->QueryComponent<MeshFilter>())
    {
        filter->SetSharedMesh(GetBuiltinResourceStore().GetResource<Mesh>("Quad.fbx"));
        if (filter->GetSharedMesh() != nullptr)
            if (Mesh* mesh = filter->GetInstantiatedMesh())
            {
                const std::vector<ColorRGBAf> colors(mesh->GetVertexCount(), ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
                mesh->SetColors(colors.data(), uint32_t(colors.size()));
            }
    }
    ScriptMapper* shaders = GetScriptMapperPtr();
    Shader* shader = shaders != nullptr ? shaders->FindShader("Hidden/Internal-GUITexture") : nullptr;
    if (shader != nullptr)
        if (Material* material = Material::CreateMaterial(shader, kSplashHideFlags))
        {
            material->SetTexture(GetPropertyID("_MainTex"), logo);
            if (MeshRenderer* renderer = m_Quad->QueryComponent<MeshRenderer>())
            {
                renderer->SetMaterialCount(1);
                renderer->SetMaterial(material->GetInstanceID(), 0);
            }
        }
    Transform& quad = TransformOf(*m_Quad);
    quad.SetParent(&TransformOf(*m_Root), Transform::kWorldPositionStays);
    quad.SetLocalPosition(Vector3f(0.0f, 0.0f, m_Distance));
    quad.SetLocalScale(quadScale);
}

Vector3f XRSplashScreen::QuadScale(float aspect, float scale)
{
    return Vector3f(std::min(aspect, 1.0f) * scale, (aspect > 1.0f ? 1.0f / aspect : 1.0f) * scale, 1.0f);
}

bool XRSplashScreen::Update()
{
    if (m_Camera == nullptr)
        return false;
    const double now = s_Hooks->now();
    if (!m_Started)
    {
        BuildQuad(1.0f);
        m_Load = s_Hooks->loadFirstScene();
        if (m_Load != nullptr)
            m_Load->SetAllowSceneActivation(false);
        m_StartTime = now;
        m_EndTime = now + m_Duration;
        m_Started = true;
        return true;
    }
    if (now < m_EndTime)
    {
        if (m_Showing && m_FollowHead)
            FollowHead(now);
        return true;
    }
    if (m_Showing)
    {
        // Without a load (its error is logged) there is nothing to wait for.
        if (m_Load == nullptr || s_Hooks->isWaitingForActivation(m_Load))
        {
            m_Root->SetActive(false);
            m_Showing = false;
        }
        return true;
    }
    if (m_Load != nullptr)
        m_Load->SetAllowSceneActivation(true);
    if (m_Load == nullptr || m_Load->IsDone())
    {
        m_Camera = nullptr;
        m_Root = nullptr;
        m_Quad = nullptr;
        if (m_Load != nullptr)
            m_Load->Release();
        m_Load = nullptr;
    }
    return m_Camera != nullptr;
}

void XRSplashScreen::FollowHead(double now)
{
    const Quaternionf view = TransformOf(*m_Camera).GetRotation();
    const float dt = float(now - m_LastUpdateTime);
    m_LastUpdateTime = now;
    Quaternionf rotation = view;
    if (!m_HasFollowRotation)
        m_HasFollowRotation = true;
    else
    {
        const Quaternionf current = TransformOf(*m_Root).GetRotation();
        const float cosine = std::clamp(Dot(Forward(current), Forward(view)), -1.0f, 1.0f);
        const float angle = std::acos(cosine) * kRadiansToDegrees;
        m_FollowVelocity += (angle < kFollowDeadZone ? -kFollowLimit * angle : kFollowLimit) * dt;
        m_FollowVelocity = std::clamp(m_FollowVelocity, -kFollowLimit, kFollowLimit);
        m_FollowFraction += m_FollowVelocity * dt;
        if (m_FollowFraction < 0.0f)
        {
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
    Transform& root = TransformOf(*m_Root);
    root.SetPosition(TransformOf(*m_Camera).GetPosition() + Forward(rotation) * m_Distance);
    root.SetRotation(rotation);
}
