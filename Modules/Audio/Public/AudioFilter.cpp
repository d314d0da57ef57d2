#include "Modules/Audio/Public/AudioFilter.h"

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Serialize/SerializeTransfer.h"

ZORVA_IMPLEMENT_OBJECT(AudioFilter, 181, kTypeIsAbstract)

template <class TransferFunction> void AudioFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
ZORVA_INSTANTIATE_TRANSFER(AudioFilter)
