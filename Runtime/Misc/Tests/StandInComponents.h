#pragma once
// Component classes for the add and destroy rules. Classes of feature modules that are not part of the
// engine yet are stood in for under their engine names, so that the built-in conflict and
// multiple-instance lists, which name them, apply to them.

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Transform/Transform.h"

#define STAND_IN_COMPONENT(Class, Base)                                                                                \
    class Class : public Base                                                                                          \
    {                                                                                                                  \
        ZORVA_DECLARE_OBJECT(Class, Base)                                                                              \
    public:                                                                                                            \
        Class(MemLabelId label, ObjectCreationMode mode) : Base(label, mode) {}                                        \
    };

// Test-only classes.
STAND_IN_COMPONENT(TestRequired, Component)
STAND_IN_COMPONENT(TestNeedsRequired, Component)
STAND_IN_COMPONENT(TestChain, Component)
STAND_IN_COMPONENT(TestAbstractRequired, Component)
STAND_IN_COMPONENT(TestConcreteA, TestAbstractRequired)
STAND_IN_COMPONENT(TestConcreteB, TestAbstractRequired)
STAND_IN_COMPONENT(TestNeedsAbstract, Component)

// Registered as "Rigidbody", "Collider", ... (physics stand-ins).
STAND_IN_COMPONENT(StandInRigidbody, Component)
STAND_IN_COMPONENT(StandInCollider, Component)
STAND_IN_COMPONENT(StandInBoxCollider, StandInCollider)
STAND_IN_COMPONENT(StandInJoint, Component)
STAND_IN_COMPONENT(StandInHingeJoint, StandInJoint)
STAND_IN_COMPONENT(StandInRigidbody2D, Component)
STAND_IN_COMPONENT(StandInCollider2D, Component)
STAND_IN_COMPONENT(StandInCircleCollider2D, StandInCollider2D)
STAND_IN_COMPONENT(StandInEffector2D, Component)
STAND_IN_COMPONENT(StandInAreaEffector2D, StandInEffector2D)
STAND_IN_COMPONENT(StandInPointEffector2D, StandInEffector2D)

// Publishes the test module's requirement table and makes the rules build anew with it.
void UseStandInRequirements();
