#pragma once
// The run-time side of the level's missions: one handler per definition counts the player's progress from
// board signals or scans of the board, formats the progress text, answers whether the mission is complete
// and marks the board objects that belong to it (their Verdict, through the damageable interface).
//
// The board is the level (LevelData): its whole map or its current stage window; the signals the handlers
// count are the board's own records: a fallen unit's FlagSetSignal (by unit id), a destroyed cell effect's
// EffectDestroyedSignal, a broken overlay's OverlayBrokenSignal, a struck kind-10 element's
// ElementStruckSignal and a moving element's ExitStartedSignal.

#include "Tarvik/Delegate.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <cstdint>
#include <functional>

namespace Zorva::Kits
{
class SignalBus;
}

namespace Game
{
class BoardCell;
class ElementBase;
class IDamageable;
class LevelData;
class MissionDefinition;

// A notice about one board object: the object (taking a mission mark through its Verdict), its cell, and
// what it is: 0 the element on the cell, 1 an overlay of that element, 2 an effect of the cell, 3 a unit.
class ElementNotice final : public Tarvik::Object
{
    TARVIK_CLASS(ElementNotice, Tarvik::Object)

public:
    enum Code : int32_t
    {
        kElement = 0,
        kSubItem = 1,
        kCellItem = 2,
        kUnit = 3,
    };

    ElementNotice() = default;
    ElementNotice(Tarvik::Object* target, BoardCell* cell, int32_t code) : Target(target), Cell(cell), Code(code) {}

    // The target's damageable interface; InvalidCastException when it has none.
    IDamageable* Markable();
    // The target's mark: its Verdict's value, no value counting as no.
    bool IsMarked();

    Tarvik::Object* Target = nullptr;
    BoardCell* Cell = nullptr;
    int32_t Code = 0;
};

class ITypedHandler
{
    TARVIK_INTERFACE(ITypedHandler)

public:
    virtual Tarvik::Action<Tarvik::String*>* get_ProgressChanged() = 0;
    virtual void set_ProgressChanged(Tarvik::Action<Tarvik::String*>* value) = 0;
    virtual Tarvik::Action<>* get_Completed() = 0;
    virtual void set_Completed(Tarvik::Action<>* value) = 0;
    virtual int32_t get_Target() = 0;
    virtual void set_Target(int32_t value) = 0;
    virtual Tarvik::String* get_ProgressText() = 0;
    virtual bool get_IsCompleted() = 0;
    virtual MissionDefinition* get_Definition() = 0;
    virtual void Dispose() = 0;
    virtual void Start() = 0;
    virtual bool MarkIfTarget(ElementNotice* notice) = 0;

protected:
    ~ITypedHandler() = default;
};

class TypedHandler : public Tarvik::Object, public ITypedHandler
{
    TARVIK_CLASS(TypedHandler, Tarvik::Object)

public:
    Tarvik::Action<Tarvik::String*>* get_ProgressChanged() override { return ProgressChanged; }
    void set_ProgressChanged(Tarvik::Action<Tarvik::String*>* value) override { ProgressChanged = value; }
    Tarvik::Action<>* get_Completed() override { return Completed; }
    void set_Completed(Tarvik::Action<>* value) override { Completed = value; }
    int32_t get_Target() override { return m_Target; }
    void set_Target(int32_t value) override { m_Target = value; }
    // The remaining amount, Target - Count.
    Tarvik::String* get_ProgressText() override;
    MissionDefinition* get_Definition() override { return Definition; }
    int32_t get_Count() const { return Count; }
    void Dispose() override;

    Tarvik::Action<Tarvik::String*>* ProgressChanged = nullptr;
    Tarvik::Action<>* Completed = nullptr;
    MissionDefinition* Definition = nullptr;
    int32_t Count = 0;

protected:
    TypedHandler(LevelData* board, MissionDefinition* definition) : Definition(definition), m_Board(board) {}

    // Count, then the progress text, then Completed whenever the mission is complete (at every count).
    void SetCount(int32_t value);
    void RaiseProgress();
    Zorva::Kits::SignalBus* Bus();
    // The definition's Global flag chooses the whole map or the current stage window; rows outer, columns
    // inner, empty cells skipped.
    void ScanBoard(const std::function<void(BoardCell*)>& visit);
    // Every cell of the whole map, empty ones too.
    void WalkMap(const std::function<void(BoardCell*)>& visit);

    int32_t m_Target = 0;
    LevelData* m_Board = nullptr;
    Zorva::Kits::SignalBus* m_Bus = nullptr;
};

class MissionHandlerFactory final : public Tarvik::Object
{
    TARVIK_CLASS(MissionHandlerFactory, Tarvik::Object)

public:
    // The unstarted handler of the definition's kind; NotSupportedException naming any other kind,
    // InvalidCastException for a definition of another kind's class.
    static TypedHandler* Create(LevelData* board, MissionDefinition* definition);
};
} // namespace Game
