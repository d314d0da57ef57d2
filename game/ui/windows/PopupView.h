#pragma once
// A popup of the game screens: a view that opens over the screens (its object becomes active) and closes
// again. Popups opened with data take it in ReceiveData first; a popup that takes no data refuses any. The
// back key asks the popup opened last; by default it closes.

#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"

#include <cstdint>

namespace Game
{
class PopupView : public Tarvik::Object
{
    TARVIK_CLASS(PopupView, Tarvik::Object)

public:
    PopupView() = default;

    void Show();
    // Hands the data to the popup, then opens it.
    void ShowWith(Tarvik::Object* data);
    void Hide();
    virtual void Back() { Hide(); }

    bool get_IsOpen() const { return m_Open; }
    // Grows with every opening; the open popup with the largest one is on top.
    int64_t get_OpenOrder() const { return m_OpenOrder; }

protected:
    // ArgumentException: this popup shows no data.
    virtual void ReceiveData(Tarvik::Object* data);
    virtual void OnShown() {}
    virtual void OnHidden() {}

private:
    bool m_Open = false;
    int64_t m_OpenOrder = 0;
    static int64_t s_Openings;
};
} // namespace Game
