#pragma once
// Barricades stand on the edge between two neighbouring cells and block movement across it; a breakable
// one falls after as many hits as its tier. Every barricade takes its `Id` from one counter (first 0,
// never reset).

#include "game/board/model/IDamageable.h"

#include "ScriptAPI/Core/Vector2Int.h"

#include "Tarvik/String.h"

#include <cstdint>

namespace Zorva::Kits
{
class SignalBus;
}

namespace Game
{
class Barricade : public Tarvik::Object
{
    TARVIK_CLASS(Barricade, Tarvik::Object)

public:
    Barricade();

    int32_t get_Id() const { return m_Id; }
    virtual bool get_BlocksMoves() { return true; }
    virtual bool get_BlocksAttacks() { return true; }
    virtual Tarvik::Object* GetState() { return nullptr; }
    virtual int32_t get_KindValue() { return 0; }
    virtual IDamageable* AsDamageable() { return nullptr; }
    // The factory's first initialisation: the view prefab of the orientation.
    virtual void SetPrefab(Tarvik::String* prefabId) { PrefabId = prefabId; }
    virtual void Initialize() {}
    virtual void OnTurn() {}
    static Tarvik::String* get_PrefabFolder();
    // The signal bus of the project-wide container, resolved on first use.
    Zorva::Kits::SignalBus* get_Services();

    static int32_t PeekNextId() { return s_NextId; }

    Tarvik::String* PrefabId = nullptr;
    ZorvaEngine::Vector2Int From{0, 0};
    ZorvaEngine::Vector2Int To{0, 0};
    int32_t Tier = 1;

private:
    int32_t m_Id = 0;
    Zorva::Kits::SignalBus* m_Services = nullptr;

    static int32_t s_NextId;
};

class BreakableBarricade final : public Barricade, public IDamageable
{
    TARVIK_CLASS(BreakableBarricade, Barricade)

public:
    BreakableBarricade() = default;

    bool get_BlocksAttacks() override { return false; }
    Tarvik::Object* GetState() override;
    int32_t get_KindValue() override { return 4; }
    IDamageable* AsDamageable() override { return this; }
    void SetPrefab(Tarvik::String* prefabId) override { BreakablePrefabId = prefabId; }
    // Health = Tier.
    void Initialize() override { Health = Tier; }
    // Health = 0 and BarricadeDestroyedSignal, even when the health was 0 already.
    void Destroy();

    int32_t get_ColorId() override { return ColorId; }
    int32_t get_MaxHealth() override { return HealthTotal; }
    OptionalBool& get_Verdict() override { return m_Verdict; }
    int32_t get_Health() override { return Health; }
    void set_Health(int32_t value) override { Health = value; }
    float get_HealthRatio() override { return static_cast<float>(Health) / static_cast<float>(HealthTotal); }
    // Every hit removes exactly one health, whatever the amount; false when it was 0 already.
    bool TakeDamage(int32_t amount, bool flag) override;

    Tarvik::String* BreakablePrefabId = nullptr;
    int32_t ColorId = 0;
    int32_t Health = 0;
    int32_t HealthTotal = 0;
    uint8_t BarricadeType = 0;

private:
    OptionalBool m_Verdict;
};
} // namespace Game
