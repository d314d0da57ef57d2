#pragma once
// Brings the engine's object model up for tests, in the player's start-up order: memory manager, start-up
// callbacks (object and class registries), class registration, module registration, class numbering,
// messages, manager slots and class callbacks; and tears it down in reverse. The engine starts once per
// test program, before the first test, and stops after the last.
//
//   class MyTest : public EngineTest {};
//   TEST_F(MyTest, Something)
//   {
//       GameObject& go = NewGameObject("Player");          // active, with a Transform
//       MyComponent& c = AddComponent<MyComponent>(go);
//       ...
//       DestroyGameObject(go);                             // components first, then the game object
//   }
//
// Classes that exist only in tests register with ZORVA_REGISTER_TEST_CLASS(Class) next to their
// ZORVA_IMPLEMENT_OBJECT; they join the class registry before numbering, under the module "Tests".
// EngineTest checks after each test that every object the test created was destroyed.

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"

class Transform;

namespace enginetest
{
typedef void (*ClassRegistration)(const char* module);

// Adds a test class's registration (static initialisation, before the engine starts).
bool AddTestClassRegistration(ClassRegistration registration);

void StartEngine();
void StopEngine();
bool IsEngineRunning();
} // namespace enginetest

#define ZORVA_REGISTER_TEST_CLASS(Class)                                                                               \
    static const bool s_TestClassRegistered_##Class = enginetest::AddTestClassRegistration(&RegisterClass_##Class);

class EngineTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { enginetest::StartEngine(); }
    void SetUp() override;
    void TearDown() override;

    // A game object with a Transform, made the way engine code makes one; active unless asked otherwise.
    GameObject& NewGameObject(const char* name, bool active = true);
    // Adds a component through the engine's own addition path (its messages, one awake; no required components
    // added); a refused addition ends the test program.
    template <class T> T& AddComponent(GameObject& gameObject)
    {
        return static_cast<T&>(AddComponentOfType(gameObject, TypeOf<T>()));
    }
    Component& AddComponentOfType(GameObject& gameObject, const RuntimeType* type);
    // Makes `child`'s transform a child of `parent`'s.
    void SetParent(GameObject& child, GameObject* parent);
    // Destroys the game object's children, components and the game object, as the destruction path does.
    void DestroyGameObject(GameObject& gameObject);
    // Removes a component from its game object and destroys it.
    void DestroyComponent(Component& component);

private:
    size_t m_ObjectCountAtStart = 0;
};
