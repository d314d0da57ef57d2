#include "Modules/Audio/Public/AudioListener.h"

#include "FMOD/FMODKit.h"
#include "Modules/Audio/Public/AudioBuiltInFilters.h"
#include "Modules/Audio/Public/AudioCustomFilter.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/AudioReport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(AudioListener, 81, kTypeNoFlags, &AudioListener::InitializeClass, nullptr,
                                      nullptr)

namespace
{
// A direction the transform collapses to (a zero scale) is no direction at all.
Vector3f WorldDirection(Transform& transform, const Vector3f& local)
{
    const Vector3f world = transform.TransformDirection(local);
    const float length = Magnitude(world);
    return length > 1e-5f ? world / length : Vector3f(0.0f, 0.0f, 0.0f);
}
} // namespace

AudioListener::AudioListener(MemLabelId label, ObjectCreationMode mode)
    : AudioBehaviour(label, mode), m_PreviousPosition(0.0f, 0.0f, 0.0f), m_Velocity(0.0f, 0.0f, 0.0f), m_Node(this)
{
    m_ListenerMatrix.SetIdentity();
}

void AudioListener::AddToManager()
{
    Transform* transform = GetGameObject().GetTransformPtr();
    if (transform != nullptr)
        m_PreviousPosition = transform->GetPosition();
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr)
        return;
    manager->AddListener(m_Node);
    ApplyFilters();
    UpdateAttributes();
}

void AudioListener::InitializeClass()
{
    RegisterMessageCallback<&AudioListener::OnDidAddComponent>(kDidAddComponent);
}

void AudioListener::OnDidAddComponent(Component* component)
{
    if ((dynamic_cast<AudioFilter*>(component) != nullptr || dynamic_cast<MonoBehaviour*>(component) != nullptr) &&
        IsActiveAndEnabled())
        ApplyFilters();
}

// The filters beside the listener process everything that does not bypass the listener's effects.
void AudioListener::ApplyFilters()
{
    AudioManager* manager = GetAudioManagerPtr();
    GameObject* object = GetGameObjectPtr();
    if (manager == nullptr || object == nullptr || manager->GetChannelGroup_FX_IgnoreVolume() == nullptr)
        return;
    for (int i = 0; i < object->GetComponentCount(); ++i)
    {
        Component& component = object->GetComponentAtIndex(i);
        FMOD::DSP* dsp = nullptr;
        if (AudioFilter* filter = dynamic_cast<AudioFilter*>(&component))
            dsp = filter->GetDSP();
        else if (MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(&component))
        {
            dsp = behaviour->GetOrCreateAudioFilterDSP();
            AudioCustomFilter* script = behaviour->GetAudioCustomFilter();
            if (dsp == nullptr || script == nullptr)
                continue;
            if (script->GetSource() != nullptr || script->GetPlayingSource() != nullptr)
            {
                WarningStringObject("GameObject has both an AudioSource and an AudioListener attached. While built-in "
                                    "filters like lowpass are instantiated separately, the custom script DSP filter "
                                    "components may only be used by either the AudioSource or AudioListener at a "
                                    "time. In this case it was attached to the AudioSource firstly, so it remains "
                                    "connected to that.",
                                    GetInstanceID());
                continue;
            }
            script->SetListener(this);
        }
        if (dsp == nullptr)
            continue;
        ZORVA_FMOD_REPORT(dsp->remove(), "dsp->remove()");
        ZORVA_FMOD_REPORT(manager->GetChannelGroup_FX_IgnoreVolume()->addDSP(dsp, nullptr),
                          "GetAudioManager().GetChannelGroup_FX_IgnoreVolume()->addDSP(dsp, 0)");
    }
}

void AudioListener::RemoveFromManager()
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveListener(m_Node);
    else
        m_Node.RemoveFromList();
}

void AudioListener::Update()
{
    if (IsAudioVelocityStep(*this, m_VelocityUpdateMode, kAudioVelocityDynamic))
        UpdateAttributes();
}

void AudioListener::FixedUpdate()
{
    if (IsAudioVelocityStep(*this, m_VelocityUpdateMode, kAudioVelocityFixed))
        UpdateAttributes();
}

void AudioListener::UpdateAttributes()
{
    Transform* transform = GetGameObject().GetTransformPtr();
    AudioManager* manager = GetAudioManagerPtr();
    if (transform == nullptr || manager == nullptr)
        return;
    const Vector3f position = transform->GetPosition();
    m_ListenerMatrix = transform->GetWorldToLocalMatrix();
    const TimeManager* time = GetTimeManagerPtr();
    m_Velocity = (position - m_PreviousPosition) * (time != nullptr ? time->GetInvDeltaTime() : 0.0f);
    const Vector3f forward = WorldDirection(*transform, Vector3f(0.0f, 0.0f, 1.0f));
    const Vector3f up = WorldDirection(*transform, Vector3f(0.0f, 1.0f, 0.0f));
    manager->SetListenerAttributes(&position.x, &m_Velocity.x, &up.x, &forward.x);
    m_PreviousPosition = position;
    if (AudioLowPassFilter* lowPass = GetGameObject().QueryComponent<AudioLowPassFilter>())
        lowPass->SetCutoffFrequency(lowPass->GetCutoffFrequencyFromCurve());
}

template <class TransferFunction> void AudioListener::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
ZORVA_INSTANTIATE_TRANSFER(AudioListener)
