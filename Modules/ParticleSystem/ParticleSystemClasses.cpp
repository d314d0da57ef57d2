// The "ParticleSystem" module's entry in the class-registration order.

#include "Runtime/BaseClasses/ObjectDefines.h"

ZORVA_DECLARE_CLASS_REGISTRATION(ParticleSystem)

void RegisterParticleSystemClasses()
{
    RegisterClass_ParticleSystem("ParticleSystem");
}
