/*
 * Constructs the global message identifiers, each from a method name, option flags and, where the
 * message carries data, its argument type. That type comes in one of three forms: TypeOf for types
 * this file can name in full, the address of a NonObjectTypes entry for plain records, or a
 * ParameterClass that holds just the class name. Senders and handlers share these objects through
 * the extern declarations in the header, so a name, flag or argument type changed here changes for
 * both sides.
 */
#include "Runtime/Interfaces/ModuleMessages.h"

#include "Runtime/BaseClasses/GameObject.h"

// Declared in this order within each group. The trigger messages take the collider class as parameter;
// the physics module defines it, so it is named here and bound when the messages are numbered.
constexpr MessageIdentifier::ParameterClass kCollider{"Collider"};
// C++ constructs the globals of one file from top to bottom, so moving a definition can change the
// order in which the identifiers are constructed.
MessageIdentifier kEnterTrigger("OnTriggerEnter", MessageIdentifier::kSendToScripts, kCollider);
MessageIdentifier kExitTrigger("OnTriggerExit", MessageIdentifier::kSendToScripts, kCollider);
// Carries kUseNotificationMask, which the enter and exit triggers above do not.
MessageIdentifier kStayTrigger("OnTriggerStay",
                               MessageIdentifier::kSendToScripts | MessageIdentifier::kUseNotificationMask, kCollider);
// The three contact messages share the same flags and pass a Collision record, not the collider
// that the trigger messages pass.
MessageIdentifier kEnterContact("OnCollisionEnter",
                                MessageIdentifier::kSendToScripts | MessageIdentifier::kUseNotificationMask,
                                &NonObjectTypes::Collision);
MessageIdentifier kExitContact("OnCollisionExit",
                               MessageIdentifier::kSendToScripts | MessageIdentifier::kUseNotificationMask,
                               &NonObjectTypes::Collision);
MessageIdentifier kStayContact("OnCollisionStay",
                               MessageIdentifier::kSendToScripts | MessageIdentifier::kUseNotificationMask,
                               &NonObjectTypes::Collision);
// Named by string for the same reason as kCollider; the 2D trigger messages below use it.
constexpr MessageIdentifier::ParameterClass kCollider2D{"Collider2D"};
MessageIdentifier kEnterContact2D("OnCollisionEnter2D",
                                  MessageIdentifier::kSendToScripts | MessageIdentifier::kUseNotificationMask,
                                  &NonObjectTypes::Collision2D);
MessageIdentifier kExitContact2D("OnCollisionExit2D",
                                 MessageIdentifier::kSendToScripts | MessageIdentifier::kUseNotificationMask,
                                 &NonObjectTypes::Collision2D);
MessageIdentifier kStayContact2D("OnCollisionStay2D",
                                 MessageIdentifier::kSendToScripts | MessageIdentifier::kUseNotificationMask,
                                 &NonObjectTypes::Collision2D);
// None of the 2D triggers uses the notification mask, not even the stay message, unlike
// kStayTrigger.
MessageIdentifier kEnterTrigger2D("OnTriggerEnter2D", MessageIdentifier::kSendToScripts, kCollider2D);
MessageIdentifier kExitTrigger2D("OnTriggerExit2D", MessageIdentifier::kSendToScripts, kCollider2D);
MessageIdentifier kStayTrigger2D("OnTriggerStay2D", MessageIdentifier::kSendToScripts, kCollider2D);
// The argument is a bare float, whereas the 2D message below passes a Joint2D, so one handler
// cannot read both.
MessageIdentifier kJointBreak("OnJointBreak", MessageIdentifier::kSendToScripts, TypeOf<float>());
constexpr MessageIdentifier::ParameterClass kJoint2D{"Joint2D"};
MessageIdentifier kJointBreak2D("OnJointBreak2D", MessageIdentifier::kSendToScripts, kJoint2D);
// Its argument is the script object the character controller makes for each hit.
MessageIdentifier kControllerColliderHit("OnControllerColliderHit", MessageIdentifier::kSendToScripts,
                                         &NonObjectTypes::MonoObject);
// Has no kSendToScripts flag, as does kAnimatorMoveBuiltin; the other messages here all set it.
MessageIdentifier kDidVelocityChange("OnDidVelocityChange",
                                     MessageIdentifier::kDontSendToDisabled | MessageIdentifier::kUseNotificationMask,
                                     &NonObjectTypes::Vector3f);

// Declares no argument type; the motion data travels with kAnimatorMoveBuiltin instead.
MessageIdentifier kAnimatorMove("OnAnimatorMove", MessageIdentifier::kSendToScripts |
                                                      MessageIdentifier::kDontSendToDisabled |
                                                      MessageIdentifier::kUseNotificationMask);
MessageIdentifier kAnimatorMoveBuiltin("OnAnimatorMoveBuiltin", MessageIdentifier::kNoOptions,
                                       &NonObjectTypes::RootMotionData);
// Same flags as kAnimatorMove, but with an int argument.
MessageIdentifier kAnimatorIK("OnAnimatorIK",
                              MessageIdentifier::kSendToScripts | MessageIdentifier::kDontSendToDisabled |
                                  MessageIdentifier::kUseNotificationMask,
                              TypeOf<int>());

// GameObject is a core class whose header is included above, so TypeOf can name it directly and no
// ParameterClass is needed.
MessageIdentifier kParticleCollisionEvent("OnParticleCollision", MessageIdentifier::kSendToScripts,
                                          TypeOf<GameObject>());
// This message and the next declare no argument type, so a handler learns only that the event
// happened.
MessageIdentifier kParticleTriggerEvent("OnParticleTrigger", MessageIdentifier::kSendToScripts);
MessageIdentifier kParticleSystemStopped("OnParticleSystemStopped", MessageIdentifier::kSendToScripts);
