#include "Modules/Audio/Public/AudioFilter.h"

#include "FMOD/FMODKit.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Serialize/SerializeTransfer.h"

ZORVA_IMPLEMENT_OBJECT(AudioFilter, 181, kTypeIsAbstract)

namespace
{
FMOD::System* LiveSystem()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || manager->IsAudioDisabled())
        return nullptr;
    return manager->GetFMODSystem();
}
} // namespace

void AudioFilter::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    Update();
}

void AudioFilter::PrepareDestroy()
{
    ReleaseDSP();
    Super::PrepareDestroy();
}

FMOD::DSP* AudioFilter::GetDSP()
{
    if (m_DSP == nullptr)
        CreateDSP();
    return m_DSP;
}

void AudioFilter::CreateDSP()
{
    FMOD::System* system = LiveSystem();
    if (system == nullptr || m_DSP != nullptr || m_DSPType == kNoDSP)
        return;
    if (system->createDSPByType(m_DSPType, &m_DSP) != FMOD_OK)
    {
        m_DSP = nullptr;
        return;
    }
    m_DSP->setBypass(!GetEnabled());
}

void AudioFilter::ReleaseDSP()
{
    if (m_DSP == nullptr)
        return;
    // Out of its owner's chain first, so that what fed it reaches what it fed.
    m_DSP->remove();
    m_DSP->release();
    m_DSP = nullptr;
}

void AudioFilter::AddToManager()
{
    if (LiveSystem() == nullptr)
        return;
    CreateDSP();
    Update();
    if (m_DSP != nullptr)
        m_DSP->setBypass(false);
}

void AudioFilter::RemoveFromManager()
{
    if (m_DSP != nullptr)
        m_DSP->setBypass(true);
}

void AudioFilter::SetDSPParameter(int index, float value)
{
    if (m_DSP != nullptr)
        m_DSP->setParameter(index, value);
}

template <class TransferFunction> void AudioFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
ZORVA_INSTANTIATE_TRANSFER(AudioFilter)
