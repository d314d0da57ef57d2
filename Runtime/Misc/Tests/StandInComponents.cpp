/*
 * Defines and registers component classes for tests, then feeds the requirement pairs between them
 * into the engine's rules. The macro gives each class its runtime type and a registration
 * function. The pairs refer to classes by registered name, and a test calls UseStandInRequirements
 * to add them to the shared callback tables and rebuild the rules.
 */
#include "Runtime/Misc/Tests/StandInComponents.h"

#include "Runtime/Core/Callbacks/EngineEventCallbacks.h"
#include "Runtime/Misc/ComponentRequirement.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Tests/Support/EngineTestHarness.h"

// Flags is also a template argument of FactoryFor, so it must be a compile-time constant. The
// function name is pasted from the C++ class, while lookups by name see Name: StandInRigidbody
// gets RegisterClass_StandInRigidbody but registers as "Rigidbody".
#define REGISTER_STAND_IN(Class, Name, ID, Flags)                                                                      \
    RuntimeType Class::s_RuntimeType = ZORVA_UNREGISTERED_RUNTIME_TYPE;                                                \
    void RegisterClass_##Class(const char* module)                                                                     \
    {                                                                                                                  \
        RegisterObjectClass(Class::s_RuntimeType, TypeOf<Class::Super>(), objectdefines::FactoryFor<Class, (Flags)>(), \
                            Name, "", module, (ID), static_cast<int32_t>(sizeof(Class)), (Flags), nullptr, nullptr,    \
                            nullptr, nullptr, 0);                                                                      \
    }                                                                                                                  \
    ZORVA_REGISTER_TEST_CLASS(Class)

REGISTER_STAND_IN(TestRequired, "TestRequired", 910001, kTypeNoFlags)
REGISTER_STAND_IN(TestNeedsRequired, "TestNeedsRequired", 910002, kTypeNoFlags)
REGISTER_STAND_IN(TestChain, "TestChain", 910003, kTypeNoFlags)
REGISTER_STAND_IN(TestAbstractRequired, "TestAbstractRequired", 910004, kTypeIsAbstract)
REGISTER_STAND_IN(TestConcreteA, "TestConcreteA", 910005, kTypeNoFlags)
REGISTER_STAND_IN(TestConcreteB, "TestConcreteB", 910006, kTypeNoFlags)
REGISTER_STAND_IN(TestNeedsAbstract, "TestNeedsAbstract", 910007, kTypeNoFlags)
REGISTER_STAND_IN(TestRectTransform, "TestRectTransform", 910008, kTypeNoFlags)
REGISTER_STAND_IN(StandInRigidbody, "Rigidbody", 910101, kTypeNoFlags)
REGISTER_STAND_IN(StandInCollider, "Collider", 910102, kTypeIsAbstract)
REGISTER_STAND_IN(StandInBoxCollider, "BoxCollider", 910103, kTypeNoFlags)
REGISTER_STAND_IN(StandInJoint, "Joint", 910104, kTypeIsAbstract)
REGISTER_STAND_IN(StandInHingeJoint, "HingeJoint", 910105, kTypeNoFlags)
REGISTER_STAND_IN(StandInRigidbody2D, "Rigidbody2D", 910106, kTypeNoFlags)
REGISTER_STAND_IN(StandInCollider2D, "Collider2D", 910107, kTypeIsAbstract)
REGISTER_STAND_IN(StandInCircleCollider2D, "CircleCollider2D", 910108, kTypeNoFlags)
REGISTER_STAND_IN(StandInEffector2D, "Effector2D", 910109, kTypeIsAbstract)
REGISTER_STAND_IN(StandInAreaEffector2D, "AreaEffector2D", 910110, kTypeNoFlags)
REGISTER_STAND_IN(StandInPointEffector2D, "PointEffector2D", 910111, kTypeNoFlags)

namespace
{
// Entries must match the registered strings, not the C++ class names. The first two pairs form a
// chain: TestChain needs TestNeedsRequired, which in turn needs TestRequired. TestAbstractRequired
// is registered as abstract, with TestConcreteA and TestConcreteB deriving from it.
const ComponentRequirement kPairs[] = {
    {"TestNeedsRequired", "TestRequired"},
    {"TestChain", "TestNeedsRequired"},
    {"TestNeedsAbstract", "TestAbstractRequired"},
    {"Rigidbody", "Transform"},
    {"Collider", "Transform"},
    {"HingeJoint", "Rigidbody"},
    {"Joint", "Rigidbody"},
    // Named twice: the sets absorb the repeat.
    {"Joint", "Rigidbody"},
};
// The count follows the array, 8 with the repeated pair included.
const ComponentRequirementTable kTable = {kPairs, sizeof(kPairs) / sizeof(kPairs[0])};
// Nothing here resets it, so the table stays published for the rest of the process.
bool s_Published = false;
} // namespace

void UseStandInRequirements()
{
    // Without this check, each further call would append the same table again and repeat the
    // rebuild.
    if (s_Published)
        return;
    s_Published = true;
    // The list receives the table's address, so the table has static storage. It is added before
    // the rebuild below so that the new rules can include it.
    GetEngineEventCallbacks().requirementTables.push_back(&kTable);
    CleanupComponentRequirement();
    InitializeComponentRequirement();
}
