#pragma once
// A ground box and a box car with wheel colliders, for the wheel and vehicles manager tests.

#include "Modules/Physics/BoxCollider.h"
#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/Public/Tests/PhysicsTestSupport.h"
#include "Modules/Physics/Rigidbody.h"
#include "Modules/Vehicles/WheelCollider.h"
#include "Runtime/Transform/Transform.h"

#include <vector>

namespace vehicletest
{
class VehicleTest : public physicstest::PhysicsTest
{
protected:
    static constexpr float kStep = 0.02f;

    // A static box whose top is at y 0.
    BoxCollider& MakeGround(const Vector3f& centre = Vector3f(0.0f, -0.5f, 0.0f))
    {
        Manager();
        GameObject& go = MakeObject("ground");
        go.QueryComponent<Transform>()->SetPosition(centre);
        BoxCollider& box = AddComponent<BoxCollider>(go);
        box.SetSize(Vector3f(40.0f, 1.0f, 40.0f));
        return box;
    }
    // A 2 x 0.5 x 4 box body of the mass with no wheels yet.
    Rigidbody& MakeBody(const Vector3f& position, float mass = 1500.0f)
    {
        Manager();
        GameObject& go = MakeObject("car");
        go.QueryComponent<Transform>()->SetPosition(position);
        AddComponent<BoxCollider>(go).SetSize(Vector3f(2.0f, 0.5f, 4.0f));
        Rigidbody& body = AddComponent<Rigidbody>(go);
        body.SetMass(mass);
        return body;
    }
    WheelCollider& AddWheel(Rigidbody& body, const Vector3f& local, const char* name = "wheel")
    {
        GameObject& go = MakeObject(name, &body.GetGameObject());
        go.QueryComponent<Transform>()->SetLocalPosition(local);
        WheelCollider& wheel = AddComponent<WheelCollider>(go);
        wheel.SetRadius(0.4f);
        return wheel;
    }
    // Four wheels 0.3 below the body's centre at its corners.
    std::vector<WheelCollider*> AddFourWheels(Rigidbody& body)
    {
        std::vector<WheelCollider*> wheels;
        for (const Vector3f& at : {Vector3f(-0.9f, -0.3f, 1.4f), Vector3f(0.9f, -0.3f, 1.4f),
                                   Vector3f(-0.9f, -0.3f, -1.4f), Vector3f(0.9f, -0.3f, -1.4f)})
            wheels.push_back(&AddWheel(body, at));
        return wheels;
    }
    void Step(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            Manager().Simulate(DefaultScene().GetHandle(), kStep);
    }
    // The body's height at rest: ground top 0 + radius 0.4 + compression at rest 0.15 + 0.3 above the wheels.
    static constexpr float kRestHeight = 0.85f;
};
} // namespace vehicletest
