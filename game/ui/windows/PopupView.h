#pragma once
// A window of the game screens that this build has no prefab for: it keeps only its shown state, and the
// registry drives it as it drives the drawn windows. Without a transform, its place among the windows is
// the order of openings: the popup opened last is on top. Popups opened with data take it in ReceiveData
// first; a popup that takes no data refuses any. The back key closes it by default.

#include "game/ui/windows/IWindow.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/Object.h"

#include <cstdint>

namespace Game
{
class PopupView : public Tarvik::Object, public IWindow
{
    TARVIK_CLASS(PopupView, Tarvik::Object)

public:
    PopupView() = default;

    // The id the popup was registered under.
    int32_t get_Id() override { return m_Id; }
    void set_Id(int32_t id) { m_Id = id; }
    void add_Hidden(Tarvik::Action<>* handler) override { Tarvik::AddHandler(m_Hidden, handler); }
    void remove_Hidden(Tarvik::Action<>* handler) override { Tarvik::RemoveHandler(m_Hidden, handler); }
    int32_t get_SiblingIndex() override;
    bool get_IsShown() override { return m_Open; }

    void Show() override;
    // Hands the data to the popup, then opens it.
    void Show(Tarvik::Object* data) override;
    // NotSupportedException: a popup without a component runs no timer.
    void ShowFor(float seconds) override;
    void ShowFor(Tarvik::Object* data, float seconds) override;
    // Nothing while closed; otherwise closes, then raises Hidden.
    void Hide() override;
    void Back() override { Hide(); }

    bool get_IsOpen() const { return m_Open; }
    // Grows with every opening; the open popup with the largest one is on top.
    int64_t get_OpenOrder() const { return m_OpenOrder; }

protected:
    // ArgumentException: this popup shows no data.
    virtual void ReceiveData(Tarvik::Object* data);
    virtual void OnShown() {}
    virtual void OnHidden() {}

private:
    int32_t m_Id = 0;
    bool m_Open = false;
    int64_t m_OpenOrder = 0;
    Tarvik::Action<>* m_Hidden = nullptr;
    static int64_t s_Openings;
};
} // namespace Game
