#include "Modules/Audio/Public/AudioBehaviour.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Transform/Transform.h"

ZORVA_IMPLEMENT_OBJECT(AudioBehaviour, 180, kTypeIsAbstract)

AudioVelocityUpdateMode DecideAudioVelocityUpdateMode(const Component& component)
{
    // The 3D physics module registers the rigidbody class; without it nothing moves by physics.
    const RuntimeType* rigidbody = TypeManager::Get().FindTypeByName("Rigidbody");
    if (rigidbody == nullptr || component.GetGameObjectPtr() == nullptr)
        return kAudioVelocityDynamic;
    if (component.GetGameObject().QueryComponentByType(rigidbody) != nullptr)
        return kAudioVelocityFixed;
    for (Transform* t = component.GetGameObject().GetTransformPtr(); t != nullptr; t = t->GetParent())
        if (t->GetGameObjectPtr() != nullptr && t->GetGameObject().QueryComponentByType(rigidbody) != nullptr)
            return kAudioVelocityFixed;
    return kAudioVelocityDynamic;
}

template <class TransferFunction> void AudioBehaviour::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
ZORVA_INSTANTIATE_TRANSFER(AudioBehaviour)
