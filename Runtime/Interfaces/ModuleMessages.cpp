#include "Runtime/Interfaces/ModuleMessages.h"

#include "Runtime/BaseClasses/GameObject.h"

// Declared in this order within each group. The trigger messages take the collider class as parameter;
// the physics module defines it, so it is named here and bound when the messages are numbered.
constexpr MessageIdentifier::ParameterClass kCollider{"Collider"};
MessageIdentifier kEnterTrigger("OnTriggerEnter", MessageIdentifier::kSendToScripts, kCollider);
MessageIdentifier kExitTrigger("OnTriggerExit", MessageIdentifier::kSendToScripts, kCollider);
MessageIdentifier kStayTrigger("OnTriggerStay",
                               MessageIdentifier::kSendToScripts | MessageIdentifier::kUseNotificationMask, kCollider);
MessageIdentifier kEnterContact("OnCollisionEnter",
                                MessageIdentifier::kSendToScripts | MessageIdentifier::kUseNotificationMask,
                                &NonObjectTypes::Collision);
MessageIdentifier kExitContact("OnCollisionExit",
                               MessageIdentifier::kSendToScripts | MessageIdentifier::kUseNotificationMask,
                               &NonObjectTypes::Collision);
MessageIdentifier kStayContact("OnCollisionStay",
                               MessageIdentifier::kSendToScripts | MessageIdentifier::kUseNotificationMask,
                               &NonObjectTypes::Collision);
MessageIdentifier kJointBreak("OnJointBreak", MessageIdentifier::kSendToScripts, TypeOf<float>());
MessageIdentifier kDidVelocityChange("OnDidVelocityChange",
                                     MessageIdentifier::kDontSendToDisabled | MessageIdentifier::kUseNotificationMask,
                                     &NonObjectTypes::Vector3f);

MessageIdentifier kAnimatorMove("OnAnimatorMove", MessageIdentifier::kSendToScripts |
                                                      MessageIdentifier::kDontSendToDisabled |
                                                      MessageIdentifier::kUseNotificationMask);
MessageIdentifier kAnimatorMoveBuiltin("OnAnimatorMoveBuiltin", MessageIdentifier::kNoOptions,
                                       &NonObjectTypes::RootMotionData);
MessageIdentifier kAnimatorIK("OnAnimatorIK",
                              MessageIdentifier::kSendToScripts | MessageIdentifier::kDontSendToDisabled |
                                  MessageIdentifier::kUseNotificationMask,
                              TypeOf<int>());

MessageIdentifier kParticleCollisionEvent("OnParticleCollision", MessageIdentifier::kSendToScripts,
                                          TypeOf<GameObject>());
MessageIdentifier kParticleTriggerEvent("OnParticleTrigger", MessageIdentifier::kSendToScripts);
MessageIdentifier kParticleSystemStopped("OnParticleSystemStopped", MessageIdentifier::kSendToScripts);
