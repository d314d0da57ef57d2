#pragma once
// The common base of a particle system's settings records, and the base of its modules: every module has an
// "enabled" flag, serialized first in its node, and a Reset that its constructor calls last.

class IParticleSystemProperties
{
public:
    virtual ~IParticleSystemProperties() = default;
    virtual void Reset() = 0;
};

class ParticleSystemModule : public IParticleSystemProperties
{
public:
    ParticleSystemModule() = default;

    // "enabled", one byte padded to four.
    template <class TransferFunction> void TransferEnabled(TransferFunction& transfer)
    {
        transfer.Transfer(enabled, "enabled");
        transfer.Align();
    }

    bool enabled = false;
};
