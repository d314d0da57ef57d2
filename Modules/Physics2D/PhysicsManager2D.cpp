#include "Modules/Physics2D/PhysicsManager2D.h"

#include "External/Box2D/Box2D/Jobs/b2Body.h"
#include "External/Box2D/Box2D/Jobs/b2World.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerLoopSystems.h"
#include "Runtime/SceneManager/ZorvaScene.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>

namespace
{
PhysicsManager2D* s_Manager = nullptr;

float Twist(Quaternionf q)
{
    if (q.w < 0.0f)
        q = Quaternionf(-q.x, -q.y, -q.z, -q.w);
    return 2.0f * std::atan2(q.z, q.w);
}

Quaternionf AboutZ(float angle)
{
    return Quaternionf(0.0f, 0.0f, std::sin(angle * 0.5f), std::cos(angle * 0.5f));
}

// The rotation with its turn about z replaced; any tilt stays.
Quaternionf ReplaceZTwist(Quaternionf q, float angle)
{
    if (q.w < 0.0f)
        q = Quaternionf(-q.x, -q.y, -q.z, -q.w);
    return AboutZ(angle - Twist(q)) * q;
}

void Physics2DFixedUpdate()
{
    if (s_Manager != nullptr && IsWorldPlayingThisFrame())
        s_Manager->FixedUpdate();
}

void Physics2DUpdate()
{
    if (s_Manager != nullptr && IsWorldPlayingThisFrame())
        s_Manager->InterpolatePoses();
}
} // namespace

PhysicsManager2D* GetPhysicsManager2DPtr()
{
    return s_Manager;
}

PhysicsManager2D::PhysicsManager2D() = default;

PhysicsManager2D::~PhysicsManager2D()
{
    for (auto& entry : m_Scenes)
        ZORVA_DELETE(entry.second, kMemPhysics2D);
}

void PhysicsManager2D::Initialize()
{
    if (s_Manager != nullptr)
        return;
    s_Manager = ZORVA_NEW(PhysicsManager2D, kMemPhysics2D)();
    GetPlayerLoopCallbacks().systems[kPlayerLoop_FixedUpdate_Physics2DFixedUpdate] = &Physics2DFixedUpdate;
    GetPlayerLoopCallbacks().systems[kPlayerLoop_PreUpdate_Physics2DUpdate] = &Physics2DUpdate;
    s_Manager->m_DefaultScene = s_Manager->CreatePhysicsScene();
}

void PhysicsManager2D::Cleanup()
{
    if (s_Manager == nullptr)
        return;
    GetPlayerLoopCallbacks().systems[kPlayerLoop_FixedUpdate_Physics2DFixedUpdate] = nullptr;
    GetPlayerLoopCallbacks().systems[kPlayerLoop_PreUpdate_Physics2DUpdate] = nullptr;
    ZORVA_DELETE(s_Manager, kMemPhysics2D);
    s_Manager = nullptr;
}

PhysicsSceneHandle2D PhysicsManager2D::CreatePhysicsScene()
{
    const PhysicsSceneHandle2D handle = m_NextScene++;
    PhysicsScene2D* scene = ZORVA_NEW(PhysicsScene2D, kMemPhysics2D)(kMemPhysics2D, handle);
    scene->Create();
    m_Scenes[handle] = scene;
    return handle;
}

void PhysicsManager2D::DestroyPhysicsScene(PhysicsSceneHandle2D handle)
{
    auto it = m_Scenes.find(handle);
    if (it == m_Scenes.end())
        return;
    ZORVA_DELETE(it->second, kMemPhysics2D);
    m_Scenes.erase(it);
}

PhysicsScene2D* PhysicsManager2D::GetPhysicsScene(PhysicsSceneHandle2D handle) const
{
    auto it = m_Scenes.find(handle);
    return it != m_Scenes.end() ? it->second : nullptr;
}

PhysicsSceneHandle2D PhysicsManager2D::GetPhysicsSceneHandle(const GameObject& go) const
{
    Transform* transform = const_cast<GameObject&>(go).QueryComponent<Transform>();
    if (transform == nullptr)
        return 0;
    ZorvaScene* scene = transform->GetRoot()->GetRootScene();
    if (scene == nullptr || scene->GetPhysicsScene2DHandle() == ZorvaScene::kNoPhysicsScene)
        return 0;
    return scene->GetPhysicsScene2DHandle();
}

void PhysicsManager2D::SetGravity(const Vector2f& gravity)
{
    for (auto& entry : m_Scenes)
    {
        zorva2d::b2World* world = entry.second->GetWorld();
        if (world == nullptr)
            continue;
        world->SetGravity(b2Vec2(gravity.x, gravity.y));
        if (gravity.x == 0.0f && gravity.y == 0.0f)
            continue;
        for (zorva2d::b2Body* body = world->GetBodyList(); body != nullptr; body = body->GetNext())
            if (body->GetType() == zorva2d::b2_dynamicBody && body->GetGravityScale() != 0.0f)
                body->SetAwake(true);
    }
}

void PhysicsManager2D::FixedUpdate()
{
    const Physics2DSettings* settings = GetPhysics2DSettings();
    if (settings != nullptr && !settings->GetAutoSimulation())
        return;
    if (PhysicsScene2D* scene = GetPhysicsScene(m_DefaultScene))
        Simulate(*scene, GetTimeManager().GetFixedDeltaTime());
}

bool PhysicsManager2D::Simulate(PhysicsScene2D& scene, float step)
{
    if (scene.IsEmpty())
        return true;
    if (step < 0.0f)
    {
        WarningString("2D Physics Simulate(...) was called with a negative time.  This is not supported therefore "
                      "the simulation was not run.");
        return false;
    }
    if (scene.m_Simulating)
    {
        WarningString("2D Physics Simulate(...) was called from a physics callback.  This is not supported as it can "
                      "cause many side effects therefore the simulation was not run.");
        return false;
    }
    scene.m_Simulating = true;
    TimeManager* time = GetTimeManagerPtr();
    scene.m_LastSimulationTime = time != nullptr ? time->GetFixedTime() : 0.0;
    scene.m_LastStepDuration = step;

    for (int depth = 0; depth < PhysicsScene2D::kDepthListCount; ++depth)
        for (Rigidbody2D* body : scene.GetDepthList(depth))
        {
            InterpolationPoses2D& poses = body->GetPoses();
            if (!body->GetSimulated())
                continue;
            poses.previousValid = body->GetInterpolation() != 0;
            if (poses.previousValid)
                poses.previous = poses.current;
        }

    const Physics2DSettings* settings = GetPhysics2DSettings();
    scene.Step(settings != nullptr ? settings->GetVelocityIterations() : 8,
               settings != nullptr ? settings->GetPositionIterations() : 3, step);
    WriteBack(scene);
    scene.ApplyEffectors(step);
    scene.CheckJointBreaks(step);
    scene.m_Simulating = false;
    return true;
}

void PhysicsManager2D::WriteBack(PhysicsScene2D& scene)
{
    const bool rebuild = scene.IsOrderingDirty();
    if (rebuild)
        scene.GetInterpolatedBodies().clear_dealloc();
    for (int depth = 0; depth < PhysicsScene2D::kDepthListCount; ++depth)
        for (Rigidbody2D* rigidbody : scene.GetDepthList(depth))
        {
            zorva2d::b2Body* body = rigidbody->GetBody();
            if (rigidbody->GetSimulated() && body != nullptr &&
                (rigidbody->GetParentBody() != nullptr || (depth > 0 && rigidbody->GetBodyType() == kRigidbodyStatic) ||
                 body->IsAwake()))
            {
                if (!std::isfinite(body->GetPosition().x) || !std::isfinite(body->GetPosition().y) ||
                    !std::isfinite(body->GetAngle()))
                    rigidbody->ResetBodyPose();
                Transform& transform = rigidbody->GetTransformRef();
                Vector3f position;
                Quaternionf rotation;
                transform.GetPositionAndRotation(position, rotation);
                position = Vector3f(body->GetPosition().x, body->GetPosition().y, position.z);
                rotation = ReplaceZTwist(rotation, body->GetAngle());
                transform.SetPositionAndRotation(position, rotation);
                InterpolationPoses2D& poses = rigidbody->GetPoses();
                poses.current.position = position;
                poses.current.rotation = rotation;
                poses.interpolated = poses.current;
            }
            rigidbody->FinishMovePosition();
            if (rebuild && rigidbody->GetBodyType() != kRigidbodyStatic && rigidbody->GetInterpolation() != 0)
                scene.GetInterpolatedBodies().push_back(rigidbody);
        }
    scene.SetOrderingDirty(false);
}

void PhysicsManager2D::InterpolatePoses()
{
    PhysicsScene2D* scene = GetPhysicsScene(m_DefaultScene);
    if (scene == nullptr || scene->IsEmpty() || scene->m_LastStepDuration < 1.1920929e-7f ||
        scene->GetInterpolatedBodies().empty())
        return;
    TimeManager* time = GetTimeManagerPtr();
    const double elapsed = (time != nullptr ? time->GetCurTime() : 0.0) - scene->m_LastSimulationTime;
    const float fraction = std::clamp(static_cast<float>(elapsed / scene->m_LastStepDuration), 0.0f, 1.0f);
    for (Rigidbody2D* rigidbody : scene->GetInterpolatedBodies())
    {
        InterpolationPoses2D& poses = rigidbody->GetPoses();
        if (!rigidbody->GetSimulated() || !poses.previousValid || rigidbody->IsSleeping())
            continue;
        RigidbodyPose2D& out = poses.interpolated;
        if (rigidbody->GetInterpolation() == 1)
        {
            out.position.x = fraction * poses.current.position.x + (1.0f - fraction) * poses.previous.position.x;
            out.position.y = fraction * poses.current.position.y + (1.0f - fraction) * poses.previous.position.y;
            out.rotation = Slerp(poses.previous.rotation, poses.current.rotation, fraction);
        }
        else
        {
            // Extrapolation advances the rotation too, by the angular velocity over the elapsed time.
            const Vector2f velocity = rigidbody->GetVelocity();
            const float turn = rigidbody->GetBody() != nullptr ? rigidbody->GetBody()->GetAngularVelocity() : 0.0f;
            out.position.x = poses.current.position.x + velocity.x * static_cast<float>(elapsed);
            out.position.y = poses.current.position.y + velocity.y * static_cast<float>(elapsed);
            out.rotation = AboutZ(turn * static_cast<float>(elapsed)) * poses.current.rotation;
        }
        out.position.z = poses.previous.position.z;
        rigidbody->GetTransformRef().SetPositionAndRotation(out.position, out.rotation);
    }
}
