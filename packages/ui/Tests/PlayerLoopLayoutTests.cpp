// The layout in the player loop: the canvas step of the frame raises the will-render event, the update
// registry lays the column out, and the canvas collects the placed renderers in the same step.

#include "packages/ui/Layout/LayoutElement.h"
#include "packages/ui/Layout/VerticalLayoutGroup.h"
#include "packages/ui/Tests/UIPackageTestSupport.h"

#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerLoopSystems.h"

#include <algorithm>
#include <cstring>
#include <vector>

// The UI module's start-up binds its frame hooks; engine tests start no modules of their own.
void InitializeUIModule();
void CleanupUIModule();

namespace
{
using ZorvaEngine::Vector2;

class PlayerLoopLayoutTest : public UIPackageTest
{
protected:
    void SetUp() override
    {
        UIPackageTest::SetUp();
        std::memcpy(&m_Saved, &GetPlayerLoopCallbacks(), sizeof(m_Saved));
        InitPlayerLoopCallbacks();
        InitializeUIModule();
    }
    void TearDown() override
    {
        CleanupUIModule();
        CleanupPlayerLoopCallbacks();
        std::memcpy(&GetPlayerLoopCallbacks(), &m_Saved, sizeof(m_Saved));
        UIPackageTest::TearDown();
    }
    // The frame's canvas step as the player loop runs it, then every canvas's jobs done.
    void CanvasStep()
    {
        PlayerLoopFunction step = GetPlayerLoopCallbacks().systems[kPlayerLoop_PostLateUpdate_PlayerUpdateCanvases];
        ASSERT_NE(nullptr, step) << "the player loop has its canvas step";
        step();
        for (UI::Canvas* canvas : Manager().GetCanvases())
            WaitAll(*canvas);
    }
    // The canvas-space centres of the instructions, top to bottom.
    static std::vector<float> InstructionHeights(UI::Canvas& canvas)
    {
        std::vector<float> ys;
        for (const UI::RenderInstruction& instruction : canvas.GetRenderData().instructions)
            ys.push_back(instruction.matrix.GetPosition().y);
        std::sort(ys.begin(), ys.end(), [](float a, float b) { return a > b; });
        return ys;
    }
    PlayerLoopCallbacks m_Saved;
};

TEST_F(PlayerLoopLayoutTest, SizesLaidOutInTheWillRenderEventReachThatFramesInstructions)
{
    TestScreen screen(400, 300);
    UI::Canvas& canvas = NewCanvas("canvas", UI::kRenderModeScreenSpaceOverlay);
    auto* canvasObject = Script<ZorvaEngine::GameObject>(canvas.GetGameObject());
    ZorvaEngine::GameObject* column = UIObject("column", canvasObject, Vector2(200, 300));
    auto* group = column->AddComponent<ZorvaEngine::UI::VerticalLayoutGroup>();
    group->set_childForceExpandHeight(false);
    Material* material = NewMaterial();
    std::vector<ZorvaEngine::UI::LayoutElement*> elements;
    for (float height : {40.0f, 60.0f, 80.0f})
    {
        UI::CanvasRenderer& renderer =
            NewElement("row", *static_cast<::GameObject*>(column->GetCachedPtr()), Rectf(-5, -5, 10, 10), material);
        auto* row = Script<ZorvaEngine::GameObject>(renderer.GetGameObject());
        auto* element = row->AddComponent<ZorvaEngine::UI::LayoutElement>();
        element->set_preferredHeight(height);
        elements.push_back(element);
    }

    // The column is centred on the canvas; each row's centre lies half its height below the rows above.
    struct Frame
    {
        const char* name;
        float firstHeight;
        std::vector<float> centres;
    };
    const Frame frames[] = {{"first frame", 40, {130, 80, 10}}, {"the first row grown", 100, {100, 20, -50}}};
    for (const Frame& frame : frames)
    {
        SCOPED_TRACE(frame.name);
        elements[0]->set_preferredHeight(frame.firstHeight);
        CanvasStep();
        const std::vector<float> ys = InstructionHeights(canvas);
        ASSERT_EQ(frame.centres.size(), ys.size());
        for (size_t i = 0; i < ys.size(); ++i)
            EXPECT_NEAR(frame.centres[i], ys[i], 0.01f) << "row " << i;
    }
    EXPECT_TRUE(m_Log->Entries().empty());
}
} // namespace
