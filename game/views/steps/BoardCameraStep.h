#pragma once
// Frames the battle board for the device as the level opens: Enter fits the main camera's orthographic size
// to the screen's aspect and puts the camera on the first point of the level's camera path; Execute pans it
// along the rest of the path with tweens (a 0.5 s pause before each move and after the last, 0.15 s per
// world unit) and completes when the pan is over. The board's skip signal cuts the pan short with one move
// to the last point at three times the speed; only the first skip counts.

#include "game/board/steps/BoardStep.h"
#include "game/ui/windows/LockCounter.h"

#include "ScriptAPI/Core/Vector3.h"

#include "Tarvik/List.h"
#include "Tarvik/Task.h"

#include <cstdint>

namespace ZorvaEngine
{
class Camera;
}
namespace Zorva::Kits
{
class Sequence;
}

namespace Game
{
class LevelData;

class BoardCameraStep final : public BoardStep
{
    TARVIK_CLASS(BoardCameraStep, BoardStep)

public:
    static constexpr float kTallSize = 9.0f;   // screens at least twice as tall as wide
    static constexpr float kShortSize = 7.25f; // the rest
    static constexpr float kTallAspect = 2.0f;
    static constexpr float kPause = 0.5f;
    static constexpr int32_t kMillisPerUnit = 150;
    static constexpr float kSkipScale = 3.0f;

    BoardCameraStep() = default;
    explicit BoardCameraStep(LevelData* context);
    void BeginLevel(LevelData* board) override;

    // The orthographic size for a screen of these pixels.
    static float FittedSize(int32_t width, int32_t height);
    static ZorvaEngine::Camera* get_MainCamera();

    Tarvik::Task* Enter() override;
    Tarvik::Task* Execute() override;
    Tarvik::Task* Exit() override;
    void OnSkip();
    void OnPanEnded();

    LevelData* Context = nullptr;
    Zorva::Kits::Sequence* PanSequence = nullptr;
    LockCounter* PanLock = nullptr;
    Tarvik::List<ZorvaEngine::Vector3>* Path = nullptr;
    bool Skipped = false;
    Tarvik::Action<>* m_Skip = nullptr;
    Tarvik::Action<>* m_PanEnded = nullptr;

private:
    Tarvik::Async<> Run();
};
} // namespace Game
