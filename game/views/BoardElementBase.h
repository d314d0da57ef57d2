#pragma once
// The base of the board's element records that sit on a piece and change how it behaves (markers, counters,
// protective layers): a level (1 at start, at most 4 unless a kind says otherwise) that Subtract and Add
// move, and a serial id from one counter shared by all of them (first 0, never reset), so two made one after
// the other have consecutive ids. The signal bus is resolved on first use and kept.

#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace Zorva::Kits
{
class SignalBus;
}

namespace Game
{
class IDamageable;

class BoardElementBase : public Tarvik::Object
{
    TARVIK_CLASS(BoardElementBase, Tarvik::Object)

public:
    BoardElementBase();

    virtual int32_t get_Level() { return m_Level; }
    virtual void set_Level(int32_t value) { m_Level = value; }
    // The overlay's type id.
    virtual int32_t get_TypeId() = 0;
    virtual int32_t get_ColorId() { return m_ColorId; }
    virtual void set_ColorId(int32_t value) { m_ColorId = value; }
    virtual Tarvik::Object* get_Target() { return m_Target; }
    virtual void set_Target(Tarvik::Object* value) { m_Target = value; }
    virtual Tarvik::String* get_PrefabName();
    virtual bool get_SpecialFlag() { return false; }
    // Protective layers answer true.
    virtual bool get_IsLayer() { return false; }
    virtual int32_t get_MaxLevel() { return 4; }
    virtual bool get_BlocksMatching() { return BlocksMatchingFlag; }
    // Called by the element's initialisation on every overlay.
    virtual void Initialize() {}
    virtual void Add(int32_t amount) { set_Level(get_Level() + amount); }
    virtual Tarvik::Object* GetState() { return nullptr; }
    // The damageable overlays answer for themselves (the C++ cast's failing search is dear in the attack
    // scans); builds with assertions check that none forgot to.
    virtual IDamageable* AsDamageable();

    void Subtract(int32_t amount) { set_Level(get_Level() - amount); }
    int32_t get_Uid() const { return m_Uid; }
    // The signal bus of the project-wide container, resolved on first use.
    Zorva::Kits::SignalBus* get_Services();

    static int32_t PeekNextUid() { return s_NextUid; }

    bool BlocksMatchingFlag = false;
    // The members behind the virtual accessors, read from level files.
    int32_t m_Level = 1;
    int32_t m_ColorId = 0;
    Tarvik::Object* m_Target = nullptr;

private:
    int32_t m_Uid = 0;
    Zorva::Kits::SignalBus* m_Services = nullptr;

    static int32_t s_NextUid;
};
} // namespace Game
