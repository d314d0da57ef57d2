#pragma once
// What every board object that takes damage offers: units and bosses, damageable overlays and cell effects,
// breakable barricades. Health is lowered only through HealthRules::ApplyDamage on this pair of accessors.

#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"

#include <cstdint>

namespace Game
{
// An optional boolean: when it holds a value, the level takes it as the outcome of every event about the
// object instead of asking its missions.
struct OptionalBool
{
    bool HasValue = false;
    bool Value = false;

    void Set(bool value)
    {
        HasValue = true;
        Value = value;
    }
    void Clear() { HasValue = Value = false; }
};

class IDamageable
{
    TARVIK_INTERFACE(IDamageable)

public:
    virtual int32_t get_ColorId() = 0;
    virtual int32_t get_MaxHealth() = 0;
    virtual OptionalBool& get_Verdict() = 0;
    virtual int32_t get_Health() = 0;
    virtual void set_Health(int32_t value) = 0;
    virtual float get_HealthRatio() = 0;
    // True when the damage was applied; the attack step passes false as the flag.
    virtual bool TakeDamage(int32_t amount, bool flag) = 0;

protected:
    ~IDamageable() = default;
};
} // namespace Game
