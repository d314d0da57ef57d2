#pragma once
// The nine mission handlers. Kinds 1, 4 and 10 share one design (IdCountHandler): take a number of objects of
// one id (elements by kind, overlays of elements, effects of cells), or in remaining mode clear every one of
// them. Kind 7 collects the amounts of kind-10 elements, kind 8 brings the remaining health of kind-8
// elements to 0, kind 5 defeats units, kinds 6 and 2 follow the moving elements the board spawns and kind 9
// the kind-3 elements on the board and still to come.

#include "game/meta/MissionHandlers.h"

#include <cstdint>

namespace Game
{
class ElementKindSignal;
class ElementStruckSignal;
class EffectDestroyedSignal;
class ExitStartedSignal;
class FlagSetSignal;
class IdMission;
class OverlayBrokenSignal;

class IdCountHandler : public TypedHandler
{
    TARVIK_CLASS(IdCountHandler, TypedHandler)

public:
    void Start() override;
    bool get_IsCompleted() override;
    bool MarkIfTarget(ElementNotice* notice) override;
    void Dispose() override;

protected:
    IdCountHandler(LevelData* board, IdMission* mission);
    // Marks the cell's matching objects; true when it holds any.
    virtual bool Check(BoardCell* cell) = 0;
    // The notice concerns an object of the mission.
    virtual bool Concerns(ElementNotice* notice) = 0;
    virtual void Subscribe() = 0;
    virtual void Unsubscribe() = 0;
    void OnId(int32_t id);
    int32_t CountOnBoard();

    IdMission* m_Mission = nullptr;
};

class ElementCountHandler final : public IdCountHandler
{
    TARVIK_CLASS(ElementCountHandler, IdCountHandler)

public:
    ElementCountHandler(LevelData* board, IdMission* mission);

private:
    bool Check(BoardCell* cell) override;
    bool Concerns(ElementNotice* notice) override;
    void Subscribe() override;
    void Unsubscribe() override;
    void OnSignal(FlagSetSignal* signal);
    void OnTaken(ElementKindSignal* signal);

    Tarvik::Action<FlagSetSignal*>* m_Handler = nullptr;
    Tarvik::Action<ElementKindSignal*>* m_Taken = nullptr;
};

class SubItemCountHandler final : public IdCountHandler
{
    TARVIK_CLASS(SubItemCountHandler, IdCountHandler)

public:
    SubItemCountHandler(LevelData* board, IdMission* mission);

private:
    bool Check(BoardCell* cell) override;
    bool Concerns(ElementNotice* notice) override;
    void Subscribe() override;
    void Unsubscribe() override;
    void OnSignal(OverlayBrokenSignal* signal);

    Tarvik::Action<OverlayBrokenSignal*>* m_Handler = nullptr;
};

class CellItemCountHandler final : public IdCountHandler
{
    TARVIK_CLASS(CellItemCountHandler, IdCountHandler)

public:
    CellItemCountHandler(LevelData* board, IdMission* mission);

private:
    bool Check(BoardCell* cell) override;
    bool Concerns(ElementNotice* notice) override;
    void Subscribe() override;
    void Unsubscribe() override;
    void OnSignal(EffectDestroyedSignal* signal);

    Tarvik::Action<EffectDestroyedSignal*>* m_Handler = nullptr;
};

class AmountCollectMission;

// Complete at exactly the collected amount: a count past it no longer reads as complete.
class AmountCollectHandler final : public TypedHandler
{
    TARVIK_CLASS(AmountCollectHandler, TypedHandler)

public:
    AmountCollectHandler(LevelData* board, AmountCollectMission* mission);
    void Start() override;
    bool get_IsCompleted() override { return Count == m_Target; }
    bool MarkIfTarget(ElementNotice* notice) override;
    void Dispose() override;

private:
    // The kind-10 element's amount in n, marked; true when its id is the mission's.
    bool Check(BoardCell* cell, int32_t& n);
    void OnSignal(ElementStruckSignal* signal);

    AmountCollectMission* m_Mission = nullptr;
    Tarvik::Action<ElementStruckSignal*>* m_Handler = nullptr;
};

class RemainingValueMission;

// Recomputes its target from the board on every question; takes no signal.
class RemainingValueHandler final : public TypedHandler
{
    TARVIK_CLASS(RemainingValueHandler, TypedHandler)

public:
    RemainingValueHandler(LevelData* board, RemainingValueMission* mission);
    int32_t get_Target() override;
    void set_Target(int32_t value) override { TargetStore = value; }
    Tarvik::String* get_ProgressText() override;
    void Start() override;
    bool get_IsCompleted() override;
    bool MarkIfTarget(ElementNotice* notice) override;

    int32_t TargetStore = 0;

private:
    // The remaining value of the cell's kind-8 element, marked when it is not 0.
    int32_t Value(BoardCell* cell);

    RemainingValueMission* m_Mission = nullptr;
};

class UnitCountMission;

class UnitCountHandler final : public TypedHandler
{
    TARVIK_CLASS(UnitCountHandler, TypedHandler)

public:
    UnitCountHandler(LevelData* board, UnitCountMission* mission);
    void Start() override;
    bool get_IsCompleted() override { return Count >= m_Target; }
    bool MarkIfTarget(ElementNotice* notice) override;
    void Dispose() override;

private:
    void OnSignal();

    Tarvik::Action<>* m_Handler = nullptr;
};

class SpawnTotalMission;

class SpawnTotalHandler final : public TypedHandler
{
    TARVIK_CLASS(SpawnTotalHandler, TypedHandler)

public:
    SpawnTotalHandler(LevelData* board, SpawnTotalMission* mission);
    void Start() override;
    // Recentres the stage on the topmost moving element first.
    bool get_IsCompleted() override;
    bool MarkIfTarget(ElementNotice* notice) override;
    void Dispose() override;

private:
    void OnSignal();

    Tarvik::Action<>* m_Handler = nullptr;
};

class LimitedSpawnMission;

class LimitedSpawnHandler final : public TypedHandler
{
    TARVIK_CLASS(LimitedSpawnHandler, TypedHandler)

public:
    LimitedSpawnHandler(LevelData* board, LimitedSpawnMission* mission);
    void Start() override;
    bool get_IsCompleted() override { return Count >= m_Target; }
    bool MarkIfTarget(ElementNotice* notice) override;
    void Dispose() override;

private:
    void OnSignal(FlagSetSignal* signal);

    Tarvik::Action<FlagSetSignal*>* m_Handler = nullptr;
};

class SpawnClearMission;

class SpawnClearHandler final : public TypedHandler
{
    TARVIK_CLASS(SpawnClearHandler, TypedHandler)

public:
    SpawnClearHandler(LevelData* board, SpawnClearMission* mission);
    void Start() override;
    // Not global: complete once the current stage holds no moving element, whatever the count.
    bool get_IsCompleted() override;
    bool MarkIfTarget(ElementNotice*) override { return false; }
    void Dispose() override;

private:
    void OnSignal();

    Tarvik::Action<>* m_Handler = nullptr;
};
} // namespace Game
