#pragma once
// The piece-view fixture with a main camera of eight units across the 64 read-back pixels around the
// origin (world x lands on column 32 + 8x, world y on row 32 + 8y from the bottom), resources that tests fill
// with prefabs, and the board item classes of the effects and units folders as script components.

#include "game/views/pieces/Tests/PieceViewFixture.h"

#include "Runtime/Misc/ResourceManager.h"

#include <initializer_list>

namespace effectviewtest
{
using namespace pieceviewtest;

constexpr Pixel kBlack{0, 0, 0, 255};
constexpr Pixel kRed{255, 0, 0, 255};
constexpr Pixel kGreen{0, 255, 0, 255};
constexpr Pixel kBlue{0, 0, 255, 255};

// The tag the engine looks the main camera up by.
constexpr uint16_t kMainCameraTag = 5;

class BoardItemViewTest : public PieceViewTest
{
protected:
    void SetUp() override
    {
        PieceViewTest::SetUp();
        m_Camera = &MakeCamera(ColorRGBAf(0, 0, 0, 1));
        m_Camera->SetOrthographicSize(4);
        m_Camera->GetGameObject().SetTag(kMainCameraTag);
        m_PreviousResources = GetManagerPtrFromContext(ManagerContext::kResourceManager);
        m_Resources = CreateObjectFromCode<ResourceManager>();
        SetManagerInSlot(ManagerContext::kResourceManager, m_Resources);
    }
    void TearDown() override
    {
        SetManagerInSlot(ManagerContext::kResourceManager, m_PreviousResources);
        DeleteObjectAndUnregister(m_Resources);
        PieceViewTest::TearDown();
    }
    // The classes the test makes as components.
    void UseComponents(std::initializer_list<Tarvik::Class*> classes)
    {
        for (Tarvik::Class* klass : classes)
            m_MonoScripts.push_back(
                CreateMonoScriptForClass(reinterpret_cast<ScriptingClassPtr>(klass))->GetInstanceID());
    }
    Pixel PixelAt(float worldX, float worldY)
    {
        return At(Render(*m_Camera), 32 + int(std::floor(worldX * 8.0f)), 32 + int(std::floor(worldY * 8.0f)));
    }
    // Tween frames of the seconds, on both clocks, then what resumes on the main thread.
    static void Tweens(float seconds, int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
            TweenKit::Update(seconds, seconds);
        Drain();
    }

    Camera* m_Camera = nullptr;
    ResourceManager* m_Resources = nullptr;
    ::Object* m_PreviousResources = nullptr;
};
} // namespace effectviewtest
