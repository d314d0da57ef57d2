#pragma once
// The base of everything that can stand in a board cell's element slot: units, enemies, obstacles, bosses
// and the other kinds of the level editor's palette. It carries what every kind shares (overlays, colour,
// unit id, tier, a unique number and the match flag) and the queries the board logic asks each kind.
//
// Every element takes its `Uid` from one process-wide counter, first 0, never reset.

#include "game/board/model/IDamageable.h"

#include "Tarvik/List.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace Zorva::Kits
{
class SignalBus;
}

namespace Game
{
class BoardElementBase;

class ElementBase : public Tarvik::Object
{
    TARVIK_CLASS(ElementBase, Tarvik::Object)

public:
    ElementBase();

    // The element's prefab id: the name of its kind (its class name).
    virtual Tarvik::String* get_Pid();
    // The folder part of every element's asset name.
    static Tarvik::String* get_PrefabFolder();

    int32_t get_Uid() const { return m_Uid; }

    // The element kind id.
    virtual int32_t get_UnitId() = 0;
    // A second number of the kind (bosses answer their fixed pair through it and ExtraValue).
    virtual int32_t get_KindValue() = 0;
    // The flag a fallen unit sends with its FlagSetSignal.
    virtual bool get_SignalFlag() { return true; }
    // A blocking element holds its cell: nothing falls into or out of it.
    virtual bool get_IsBlocking() { return false; }
    virtual int32_t get_ExtraValue() { return 0; }
    // Non-zero lets the element into a run of matching elements (match class) or into a player's swap
    // (swap class); the kinds that match and move override them.
    virtual int32_t get_MatchClass() { return 0; }
    virtual int32_t get_SwapClass() { return 0; }
    // No overlay blocks matching, the same unit id (through the virtual accessor) and the same colour.
    // NullReferenceException for a null other. A kind that overrides it answers get_HasOwnMatchRule true.
    virtual bool CanMatchWith(ElementBase* other);
    // True for a kind whose CanMatchWith is not the base rule: the board's flat run tests ask it through the
    // virtual call instead of comparing kinds and colours themselves.
    virtual bool get_HasOwnMatchRule() { return false; }
    // An overlay keeps the element out of matching (the base rule's first test).
    bool get_OverlaysBlockMatching() { return AnyOverlayBlocksMatching(); }
    // The initialisation hook: every overlay's Initialize in list order.
    virtual void InitializeOverlays();
    // What the views show of the kind's state; none by default.
    virtual Tarvik::Object* GetState() { return nullptr; }
    // Called once per turn by the cell.
    virtual void OnTurn() {}
    // The element itself when its class takes damage, else null.
    virtual IDamageable* AsDamageable();

    // The element was taken off the board by a match, a strike or a sweep: an element that takes no damage
    // fires ElementKindSignal with its kind (a unit fired FlagSetSignal when its health ran out).
    void ReportTaken();

    // The signal bus of the project-wide container, resolved on first use.
    Zorva::Kits::SignalBus* get_Services();

    // The value the next element takes as its Uid.
    static int32_t PeekNextUid() { return s_NextUid; }

protected:
    bool AnyOverlaySpecial();
    // Most pieces carry no overlay: the run tests ask this of every cell they read.
    bool AnyOverlayBlocksMatching()
    {
        return (Overlays == nullptr || Overlays->Count() != 0) && AnyListedOverlayBlocksMatching();
    }

public:
    Tarvik::List<BoardElementBase*>* Overlays = nullptr;
    int32_t ColorId = 0;
    bool IsMarked = false; // takes part in the current match evaluation
    int32_t Tier = 1;

private:
    bool AnyListedOverlayBlocksMatching();

    int32_t m_Uid = 0;
    Zorva::Kits::SignalBus* m_Services = nullptr;

    static int32_t s_NextUid;
};

// Element kind 4: a piece that walks the board towards an exit.
class MovingElement final : public ElementBase
{
    TARVIK_CLASS(MovingElement, ElementBase)

public:
    int32_t get_UnitId() override { return 4; }
    int32_t get_KindValue() override { return 0; }
    bool get_SignalFlag() override { return AnyOverlaySpecial(); }
};
} // namespace Game
