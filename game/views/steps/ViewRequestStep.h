#pragma once
// Steps that hand work to the views and wait for it. ViewRequestStep offers the level's next extra turns
// (TurnOfferSignal) and waits for the screens' reply; when no turn is left after it, the offer is done for
// the level. CameraMoveStep moves the main camera to a target with a tween of 0.15 s per world unit; the
// board's skip signal plays the rest of the move three times as fast.

#include "game/board/steps/BoardStep.h"
#include "game/ui/windows/LockCounter.h"

#include "ScriptAPI/Core/Vector3.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Task.h"

#include <cstdint>

namespace Zorva::Kits
{
class Tweener;
}

namespace Game
{
class LevelData;
class TurnLimit;

class ViewRequestStep final : public BoardStep
{
    TARVIK_CLASS(ViewRequestStep, BoardStep)

public:
    ViewRequestStep() = default;
    // Listens for the reply for the step's whole life; the parameter travels in every request.
    ViewRequestStep(TurnLimit* model, int32_t parameter);
    // The board's turn limit and level id, as the table makes it.
    void BeginLevel(LevelData* board) override;

    Tarvik::Task* Execute() override;
    void CleanUp() override;
    // The views' reply: one release of the current lock.
    void OnReply();

    LockCounter* Lock = Tarvik::New<LockCounter>();
    TurnLimit* Model = nullptr;
    bool Pending = true;
    int32_t Parameter = 0;
    Tarvik::Action<>* m_Reply = nullptr;

private:
    Tarvik::Async<> Run();
};

// Answers a world position.
class IWorldPosition
{
    TARVIK_INTERFACE(IWorldPosition)

public:
    virtual ZorvaEngine::Vector3 get_WorldPosition() = 0;

protected:
    ~IWorldPosition() = default;
};

// The board's camera without a renderer, for the steps that place things on the screen's edges.
class BoardCamera final : public Tarvik::Object
{
    TARVIK_CLASS(BoardCamera, Tarvik::Object)

public:
    // The world point at the viewport point (0 to 1 across and up) at the depth z: an orthographic view
    // of HalfHeight above and below its position, HalfHeight x Aspect to either side.
    ZorvaEngine::Vector3 ViewportToWorldPoint(ZorvaEngine::Vector3 viewport) const
    {
        return ZorvaEngine::Vector3(Position.x + (viewport.x - 0.5f) * 2.0f * HalfHeight * Aspect,
                                    Position.y + (viewport.y - 0.5f) * 2.0f * HalfHeight, viewport.z);
    }

    ZorvaEngine::Vector3 Position{0.0f, 0.0f, 0.0f};
    float HalfHeight = 8.0f;
    float Aspect = 0.5625f;
};

// Where the board camera looks on the level: the current stage's camera position, read when asked.
class BoardFocus final : public Tarvik::Object, public IWorldPosition
{
    TARVIK_CLASS(BoardFocus, Tarvik::Object)

public:
    BoardFocus() = default;
    explicit BoardFocus(LevelData* board) : Board(board) {}
    ZorvaEngine::Vector3 get_WorldPosition() override;

    LevelData* Board = nullptr;
};

class CameraMoveStep final : public BoardStep
{
    TARVIK_CLASS(CameraMoveStep, BoardStep)

public:
    static constexpr int32_t kMillisPerUnit = 150;
    static constexpr float kSkipScale = 3.0f;

    CameraMoveStep() = default;
    explicit CameraMoveStep(IWorldPosition* target);
    // Its focus follows the new board.
    void BeginLevel(LevelData* board) override;

    // Listens for the skip signal until Exit.
    Tarvik::Task* Enter() override;
    // Without a main camera it warns and completes.
    Tarvik::Task* Execute() override;
    Tarvik::Task* Exit() override;
    void OnSkip();
    void OnArrived();

    Tarvik::Object* Target = nullptr; // the IWorldPosition
    Zorva::Kits::Tweener* Tween = nullptr;
    LockCounter* Lock = Tarvik::New<LockCounter>();
    bool Skipped = false;
    Tarvik::Action<>* m_Skip = nullptr;
    Tarvik::Action<>* m_Arrived = nullptr;

private:
    Tarvik::Async<> Run();
};
} // namespace Game
