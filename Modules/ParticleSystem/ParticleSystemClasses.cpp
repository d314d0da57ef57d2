// The "ParticleSystem" module's entries in the class-registration order.

#include "Runtime/BaseClasses/ObjectDefines.h"

ZORVA_DECLARE_CLASS_REGISTRATION(ParticleSystem)
ZORVA_DECLARE_CLASS_REGISTRATION(ParticleSystemRenderer)

void RegisterParticleSystemClasses()
{
    RegisterClass_ParticleSystem("ParticleSystem");
    RegisterClass_ParticleSystemRenderer("ParticleSystem");
}
