#pragma once
// Window 26 as the quest manager drives it, for tests of the screens the quests run on: it writes its
// preparation, the texts it shows and its hides to the test's lines, and raises its continue when the test taps
// it. Each test program registers it with its own image.

#include "game/ui/battle/ITutorialOverlay.h"
#include "game/ui/windows/IWindow.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <cstdint>
#include <string>
#include <vector>

namespace overlaytest
{
class LinesOverlay final : public Tarvik::Object, public Game::ITutorialOverlay, public Game::IWindow
{
    TARVIK_CLASS(LinesOverlay, Tarvik::Object)

public:
    void add_ContinueRequested(Tarvik::Action<>* h) override { Tarvik::AddHandler(continueRequested, h); }
    void remove_ContinueRequested(Tarvik::Action<>* h) override { Tarvik::RemoveHandler(continueRequested, h); }
    void add_PointerTapped(Tarvik::Action<bool>*) override {}
    void remove_PointerTapped(Tarvik::Action<bool>*) override {}
    void Prepare() override { Write("overlay prepared"); }
    void SetPointerCamera(ZorvaEngine::Camera*) override {}
    bool get_IsShowingText() override { return showingText; }
    bool get_IsTapAreaActive() override { return true; }
    void ShowText(Tarvik::String* text) override
    {
        if (Tarvik::String::IsNullOrEmpty(text))
            return;
        showingText = true;
        Write(text->ToUtf8());
    }
    void SetPanelAnchor(int32_t, int32_t) override {}
    void SetPortrait(int32_t) override {}
    void SetDimMode(int32_t) override {}
    void SetContinueVisible(bool) override {}
    void Hide(int32_t keep) override
    {
        showingText = false;
        Write("hide " + std::to_string(keep));
    }
    void ClearView() override { showingText = false; }
    void SetPointerVisible(bool) override {}
    void PressFocusedTarget() override {}
    void LiftTargets(int32_t, bool, bool) override {}
    void CopyTargets(int32_t, bool, bool) override {}
    void FocusGameObjects(int32_t, bool) override {}
    void FocusBoosterSlot(int32_t) override {}
    void FocusPresetGroup(int32_t) override {}
    void FocusSwipeGroup() override {}
    void ShowSecondPanel() override {}

    int32_t get_Id() override { return 26; }
    void add_Hidden(Tarvik::Action<>*) override {}
    void remove_Hidden(Tarvik::Action<>*) override {}
    int32_t get_SiblingIndex() override { return 0; }
    bool get_IsShown() override { return shown; }
    void Show() override { shown = true; }
    void Show(Tarvik::Object*) override { Show(); }
    void ShowFor(float) override { Show(); }
    void ShowFor(Tarvik::Object*, float) override { Show(); }
    void Hide() override { shown = false; }
    void Back() override { Hide(); }

    void Continue()
    {
        if (continueRequested != nullptr)
            continueRequested->Invoke();
    }

    // Outside the collected object, which runs no destructor.
    std::vector<std::string>* lines = nullptr;
    Tarvik::Action<>* continueRequested = nullptr;
    bool showingText = false;
    bool shown = false;

private:
    void Write(const std::string& line)
    {
        if (lines != nullptr)
            lines->push_back(line);
    }
};
} // namespace overlaytest
