#pragma once
// The 2D physics module's single object: it owns every 2D physics scene, steps the default one in the fixed
// update, writes the bodies' poses back to their transforms parents first and blends the poses of
// interpolating bodies in every frame.

#include "Modules/Physics2D/PhysicsScene2D.h"
#include "Runtime/Math/Vector2.h"

#include <map>

class GameObject;

class PhysicsManager2D
{
public:
    PhysicsManager2D();
    ~PhysicsManager2D();
    PhysicsManager2D(const PhysicsManager2D&) = delete;
    PhysicsManager2D& operator=(const PhysicsManager2D&) = delete;

    // Installs the player-loop systems and creates the default scene (handle 0); Cleanup undoes both.
    static void Initialize();
    static void Cleanup();

    // The default scene with the fixed step, unless automatic simulation is off.
    void FixedUpdate();
    // Blends the poses of interpolating bodies of the default scene by the time since its last step.
    void InterpolatePoses();

    PhysicsSceneHandle2D CreatePhysicsScene();
    void DestroyPhysicsScene(PhysicsSceneHandle2D handle);
    bool IsDefaultPhysicsScene(PhysicsSceneHandle2D handle) const { return handle == m_DefaultScene; }
    PhysicsSceneHandle2D GetDefaultPhysicsScene() const { return m_DefaultScene; }
    PhysicsScene2D* GetPhysicsScene(PhysicsSceneHandle2D handle) const;
    // The 2D scene of the game object's scene; the default one when it has none of its own.
    PhysicsSceneHandle2D GetPhysicsSceneHandle(const GameObject& go) const;
    PhysicsScene2D* GetPhysicsScene(const GameObject& go) const { return GetPhysicsScene(GetPhysicsSceneHandle(go)); }

    // Steps the scene. Refuses a negative step and a step from inside the scene's own callbacks; an empty
    // world succeeds at once.
    bool Simulate(PhysicsScene2D& scene, float step);
    void SetGravity(const Vector2f& gravity);

private:
    void WriteBack(PhysicsScene2D& scene);

    std::map<PhysicsSceneHandle2D, PhysicsScene2D*> m_Scenes;
    PhysicsSceneHandle2D m_DefaultScene = -1;
    PhysicsSceneHandle2D m_NextScene = 0;
};

// Null while the module is not started.
PhysicsManager2D* GetPhysicsManager2DPtr();
