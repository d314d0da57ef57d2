#pragma once
// The overlay classes of the board model: tutorial markers, counters and protective layers that sit on an
// element. The damageable ones fire OverlayBrokenSignal when their last health goes.

#include "game/board/model/IDamageable.h"
#include "game/views/BoardElementBase.h"

#include "Tarvik/List.h"

#include <cstdint>

namespace Game
{
// The base of the counting overlays (types 1 and 2).
class CountedOverlay : public BoardElementBase
{
    TARVIK_CLASS(CountedOverlay, BoardElementBase)

public:
    CountedOverlay() = default;
    explicit CountedOverlay(int32_t level) { set_Level(level); }

    bool get_SpecialFlag() override { return true; }
};

// A counter with one view per colour.
class OverlayKind1 final : public CountedOverlay
{
    TARVIK_CLASS(OverlayKind1, CountedOverlay)

public:
    OverlayKind1() = default;
    explicit OverlayKind1(int32_t level) : CountedOverlay(level) {}

    int32_t get_TypeId() override { return 1; }
    // A fixed prefix followed by the colour in decimal.
    Tarvik::String* get_PrefabName() override;
    float get_Ratio() { return static_cast<float>(Current) / static_cast<float>(Total); }

    bool Flag = true;
    int32_t Current = 0;
    int32_t Tier = 1;
    int32_t Step = 1;
    OptionalBool Verdict;
    int32_t Total = 0;
};

// A timed status an ability gives a unit: it lasts TurnsLeft turns.
class StatusOverlay final : public CountedOverlay
{
    TARVIK_CLASS(StatusOverlay, CountedOverlay)

public:
    StatusOverlay() = default;

    int32_t get_TypeId() override { return 1; }
    Tarvik::String* get_PrefabName() override;

    int32_t Value = 5;
    int32_t TurnsLeft = 0;
};

// Shown on an element the power meter's colour sweep is clearing.
class SweepOverlay final : public BoardElementBase
{
    TARVIK_CLASS(SweepOverlay, BoardElementBase)

public:
    SweepOverlay() = default;
    explicit SweepOverlay(int32_t level) { set_Level(level); }

    int32_t get_TypeId() override { return 12; }
};

class OverlayKind2 final : public CountedOverlay
{
    TARVIK_CLASS(OverlayKind2, CountedOverlay)

public:
    OverlayKind2() = default;
    explicit OverlayKind2(int32_t level) : CountedOverlay(level) {}

    int32_t get_TypeId() override { return TypeId; }
    float get_Value() { return static_cast<float>(Tier); }

    int32_t TypeId = 2;
    bool Flag = true;
    int32_t Tier = 0;
    OptionalBool Verdict;
};

class OverlayKind3 final : public BoardElementBase
{
    TARVIK_CLASS(OverlayKind3, BoardElementBase)

public:
    OverlayKind3() = default;
    explicit OverlayKind3(int32_t level) { set_Level(level); }

    int32_t get_TypeId() override { return TypeId; }
    int32_t TypeId = 3;
};

// The damage rule of the damageable overlays: ApplyDamage with the given amount, OverlayBrokenSignal at 0.
class DamageableOverlay : public BoardElementBase, public IDamageable
{
    TARVIK_CLASS(DamageableOverlay, BoardElementBase)

public:
    DamageableOverlay() = default;

    int32_t get_ColorId() override { return BoardElementBase::get_ColorId(); }
    int32_t get_MaxHealth() override { return m_MaxHealth; }
    OptionalBool& get_Verdict() override { return Verdict; }
    int32_t get_Health() override { return m_Health; }
    void set_Health(int32_t value) override { m_Health = value; }
    float get_HealthRatio() override { return static_cast<float>(m_Health) / static_cast<float>(m_MaxHealth); }
    bool TakeDamage(int32_t amount, bool) override { return Hit(amount); }
    IDamageable* AsDamageable() override { return this; }

    OptionalBool Verdict;

protected:
    bool Hit(int32_t damage);

    int32_t m_Health = 1;
    int32_t m_MaxHealth = 1;
};

// A layer that breaks to one hit of any size; the board resets it.
class OverlayKind4 final : public DamageableOverlay
{
    TARVIK_CLASS(OverlayKind4, DamageableOverlay)

public:
    int32_t get_TypeId() override { return TypeId; }
    bool get_BlocksMatching() override { return true; }
    bool get_IsLayer() override { return true; }
    void Reset() { m_Health = 1; }

    int32_t TypeId = 4;
    int32_t Value = 0;
    float Progress = 0.0f;
};

// A countdown the turn logic puts on an element.
class OverlayKind5 final : public BoardElementBase
{
    TARVIK_CLASS(OverlayKind5, BoardElementBase)

public:
    int32_t get_TypeId() override { return TypeId; }
    int32_t TypeId = 5;
    int32_t Countdown = 0;
};

class OverlayKind6 final : public BoardElementBase
{
    TARVIK_CLASS(OverlayKind6, BoardElementBase)

public:
    int32_t get_TypeId() override { return TypeId; }
    int32_t TypeId = 6;
    int32_t Value = 0;
};

// What makes a kind-9 piece special: the special's kind, given by the match that made it. Not a level-file
// overlay, so its type id is outside the level reader's table.
class SpecialFeature final : public BoardElementBase
{
    TARVIK_CLASS(SpecialFeature, BoardElementBase)

public:
    SpecialFeature() = default;
    explicit SpecialFeature(int32_t kind) : Kind(kind) {}
    int32_t get_TypeId() override { return 0; }
    int32_t Kind = 1;
};

// A layer whose health comes from the default list of the stats table at its level.
class OverlayKind7 final : public DamageableOverlay
{
    TARVIK_CLASS(OverlayKind7, DamageableOverlay)

public:
    int32_t get_TypeId() override { return 7; }
    void Initialize() override;
};

class OverlayKind8 final : public BoardElementBase
{
    TARVIK_CLASS(OverlayKind8, BoardElementBase)

public:
    int32_t get_TypeId() override { return 8; }
};

// The one-health-per-hit rule: every hit removes exactly one, whatever the amount.
class HitCountOverlay : public DamageableOverlay
{
    TARVIK_CLASS(HitCountOverlay, DamageableOverlay)

public:
    HitCountOverlay() = default;
    // The level is the health.
    void Initialize() override { m_Health = m_MaxHealth = get_Level(); }
    Tarvik::Object* GetState() override;
    bool TakeDamage(int32_t, bool) override { return Hit(1); }
};

// A layer with as many hits as its level.
class OverlayKind9 final : public DamageableOverlay
{
    TARVIK_CLASS(OverlayKind9, DamageableOverlay)

public:
    int32_t get_TypeId() override { return TypeId; }
    bool get_BlocksMatching() override { return true; }
    bool get_IsLayer() override { return true; }
    int32_t get_MaxLevel() override { return 2; }
    void Initialize() override { m_Health = m_MaxHealth = get_Level(); }
    Tarvik::Object* GetState() override;
    bool TakeDamage(int32_t, bool) override { return Hit(1); }

    int32_t TypeId = 9;
    float Progress = 0.0f;
};

class TutorialHighlightOverlay final : public BoardElementBase
{
    TARVIK_CLASS(TutorialHighlightOverlay, BoardElementBase)

public:
    TutorialHighlightOverlay();
    int32_t get_TypeId() override { return TypeId; }

    int32_t TypeId = 10;
    bool Flag = false;
    Tarvik::List<int32_t>* Number = nullptr;
    Tarvik::List<int32_t>* NonHighlighted = nullptr;
};

class TutorialTipOverlay final : public BoardElementBase
{
    TARVIK_CLASS(TutorialTipOverlay, BoardElementBase)

public:
    TutorialTipOverlay();
    int32_t get_TypeId() override { return TypeId; }
    // The base increase, then no higher than the maximum level.
    void Add(int32_t amount) override;

    int32_t TypeId = 11;
    Tarvik::List<int32_t>* Number = nullptr;
    int32_t TipDirection = 0; // 0: no direction
    bool TipStatic = false;
};
} // namespace Game
