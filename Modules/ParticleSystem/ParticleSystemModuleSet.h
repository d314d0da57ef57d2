#pragma once
// The block of a particle system's modules, held by value in their fixed member order. Modules never appear
// or disappear: a disabled module keeps its values and is still serialized. Modules join the block at their
// place in the order as they are built; the serialized order differs from the member order only in that the
// trail module is stored after the trigger, sub-emitter and lights modules.

#include "Modules/ParticleSystem/Modules/ClampVelocityModule.h"
#include "Modules/ParticleSystem/Modules/EmissionModule.h"
#include "Modules/ParticleSystem/Modules/ForceModule.h"
#include "Modules/ParticleSystem/Modules/InheritVelocityModule.h"
#include "Modules/ParticleSystem/Modules/InitialModule.h"
#include "Modules/ParticleSystem/Modules/NoiseModule.h"
#include "Modules/ParticleSystem/Modules/SubModule.h"
#include "Modules/ParticleSystem/Modules/VelocityModule.h"

class ParticleSystemModuleSet
{
public:
    explicit ParticleSystemModuleSet(MemLabelId label)
        : initial(label), emission(label), velocity(label), inheritVelocity(label), force(label), clampVelocity(label),
          noise(label), sub(label)
    {
    }

    // Each module as a node named after its class, in the stored order.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(initial, "InitialModule");
        transfer.Transfer(emission, "EmissionModule");
        transfer.Transfer(velocity, "VelocityModule");
        transfer.Transfer(inheritVelocity, "InheritVelocityModule");
        transfer.Transfer(force, "ForceModule");
        transfer.Transfer(clampVelocity, "ClampVelocityModule");
        transfer.Transfer(noise, "NoiseModule");
        transfer.Transfer(sub, "SubModule");
    }

    InitialModule initial;
    EmissionModule emission;
    VelocityModule velocity;
    InheritVelocityModule inheritVelocity;
    ForceModule force;
    ClampVelocityModule clampVelocity;
    NoiseModule noise;
    SubModule sub;
};
