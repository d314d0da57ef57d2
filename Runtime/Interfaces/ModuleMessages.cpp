#include "Runtime/Interfaces/ModuleMessages.h"

#include "Runtime/BaseClasses/GameObject.h"

// Declared in this order within each group. The trigger messages take the collider class as parameter;
// their parameter type is set with that class once the physics module defines it.
MessageIdentifier kEnterTrigger("OnTriggerEnter", MessageIdentifier::kSendToScripts);
MessageIdentifier kExitTrigger("OnTriggerExit", MessageIdentifier::kSendToScripts);
MessageIdentifier kStayTrigger("OnTriggerStay",
                               MessageIdentifier::kSendToScripts | MessageIdentifier::kUseNotificationMask);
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
