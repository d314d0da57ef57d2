#pragma once
// A physics manager in its slot for the tests that need settings, and bodies made of a game object and a
// dynamic kit actor in a physics scene, which record the order in which the step writes them back.

#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/PhysicsStatics.h"
#include "Modules/Physics/Public/PhysicsScene.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Support/EngineTestHarness.h"

#include <memory>
#include <string>
#include <vector>

namespace physicstest
{
class KitBody final : public PhysicsBody
{
public:
    KitBody(Transform& transform, physx::PxRigidDynamic& actor, std::vector<std::string>* writes)
        : m_Transform(transform), m_Actor(&actor), m_Writes(writes)
    {
    }
    ~KitBody() override
    {
        if (m_Actor != nullptr)
            m_Actor->release();
    }
    physx::PxRigidDynamic* GetKitActor() const override { return m_Actor; }
    Transform& GetBodyTransform() const override { return m_Transform; }
    PhysicsBody* GetAncestorBody() const override { return nullptr; }
    int GetInterpolation() const override { return interpolation; }
    bool IsTransformDrivenKinematic() const override { return false; }
    // The pushes of moved transforms, by kind.
    void SyncFromTransform(bool) override { ++synced; }
    void SetPosition(const Vector3f&, bool, bool) override { ++moved; }
    void SetRotation(const Quaternionf&, bool, bool) override { ++turned; }
    // Every body claims constraints, so the write-back's call marks its turn.
    bool HasConstraints() const override { return m_Writes != nullptr; }
    void ApplyConstraints() override { m_Writes->push_back(m_Transform.GetGameObject().GetName()); }
    // A body made to refuse its actor hands none to its colliders.
    bool CreateActorIfNeeded() override { return !refuseActor && m_Actor != nullptr; }
    int GetCollisionDetectionMode() const override { return collisionDetectionMode; }
    bool GetDetectCollisions() const override { return detectCollisions; }
    void UpdateMassProperties() override { ++massUpdates; }
    void MarkVehicleDirty() override {}
    Component* GetBodyComponent() const override { return nullptr; }

    int interpolation = 0;
    int synced = 0, moved = 0, turned = 0;
    bool refuseActor = false;
    int collisionDetectionMode = 0;
    bool detectCollisions = true;
    int massUpdates = 0;

private:
    Transform& m_Transform;
    physx::PxRigidDynamic* m_Actor;
    std::vector<std::string>* m_Writes;
};

class PhysicsTest : public EngineTest
{
protected:
    void TearDown() override
    {
        // Colliders leave the bodies' actors before the actors go.
        for (auto& body : m_Bodies)
            SetBodyTransformInterest(*body, false);
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            DestroyGameObject(**it);
        m_Objects.clear();
        m_Bodies.clear();
        for (physx::PxRigidStatic* actor : m_Statics)
            actor->release();
        m_Statics.clear();
        if (m_Manager != nullptr)
        {
            SetManagerInSlot(ManagerContext::kPhysicsManager, nullptr);
            DestroyObjectHighLevel(m_Manager);
            m_Manager = nullptr;
        }
        EngineTest::TearDown();
    }

    PhysicsManager& Manager()
    {
        if (m_Manager == nullptr)
        {
            m_Manager = CreateObjectFromCode<PhysicsManager>();
            SetManagerInSlot(ManagerContext::kPhysicsManager, m_Manager);
        }
        return *m_Manager;
    }
    PhysicsScene& DefaultScene() { return *PhysicsManager::GetPhysicsScene(GetPhysicsStatics().defaultHandle); }
    physx::PxPhysics& Kit() { return *GetPhysicsKit(); }

    GameObject& MakeObject(const char* name, GameObject* parent = nullptr)
    {
        GameObject& go = NewGameObject(name);
        if (parent != nullptr)
            SetParent(go, parent);
        else
            m_Objects.push_back(&go);
        return go;
    }
    // A unit box body at the game object's position, in the scene and its depth list.
    KitBody& Body(GameObject& go, PhysicsScene& scene, std::vector<std::string>* writes = nullptr)
    {
        Vector3f p = go.QueryComponent<Transform>()->GetPosition();
        physx::PxRigidDynamic* actor = Kit().createRigidDynamic(physx::PxTransform(physx::PxVec3(p.x, p.y, p.z)));
        actor->createShape(physx::PxBoxGeometry(0.5f, 0.5f, 0.5f), *scene.GetMaterial());
        scene.GetKitScene()->addActor(*actor);
        m_Bodies.push_back(std::make_unique<KitBody>(*go.QueryComponent<Transform>(), *actor, writes));
        actor->userData = static_cast<PhysicsBody*>(m_Bodies.back().get());
        scene.PlaceInDepthList(*m_Bodies.back());
        return *m_Bodies.back();
    }
    physx::PxRigidStatic& Ground(PhysicsScene& scene)
    {
        physx::PxRigidStatic* actor = Kit().createRigidStatic(physx::PxTransform(physx::PxVec3(0, -0.5f, 0)));
        actor->createShape(physx::PxBoxGeometry(50.0f, 0.5f, 50.0f), *scene.GetMaterial());
        scene.GetKitScene()->addActor(*actor);
        m_Statics.push_back(actor);
        return *actor;
    }

    PhysicsManager* m_Manager = nullptr;
    std::vector<GameObject*> m_Objects;
    std::vector<std::unique_ptr<KitBody>> m_Bodies;
    std::vector<physx::PxRigidStatic*> m_Statics;
};
} // namespace physicstest
