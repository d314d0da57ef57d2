#pragma once
// Messages sent by the physics, animation and particle modules, declared by the core so that any module
// may handle them whether or not the sending module is part of the program.

#include "Runtime/BaseClasses/MessageIdentifier.h"

extern MessageIdentifier kEnterTrigger;
extern MessageIdentifier kExitTrigger;
extern MessageIdentifier kStayTrigger;
extern MessageIdentifier kEnterContact;
extern MessageIdentifier kExitContact;
extern MessageIdentifier kStayContact;
extern MessageIdentifier kEnterContact2D;
extern MessageIdentifier kExitContact2D;
extern MessageIdentifier kStayContact2D;
extern MessageIdentifier kEnterTrigger2D;
extern MessageIdentifier kExitTrigger2D;
extern MessageIdentifier kStayTrigger2D;
extern MessageIdentifier kJointBreak;
extern MessageIdentifier kJointBreak2D;
extern MessageIdentifier kControllerColliderHit;
extern MessageIdentifier kDidVelocityChange;

extern MessageIdentifier kAnimatorMove;
// Its argument is a RootMotionData record (Runtime/Interfaces/RootMotionData.h).
extern MessageIdentifier kAnimatorMoveBuiltin;
extern MessageIdentifier kAnimatorIK;

extern MessageIdentifier kParticleCollisionEvent;
extern MessageIdentifier kParticleTriggerEvent;
extern MessageIdentifier kParticleSystemStopped;
