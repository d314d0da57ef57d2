#pragma once
// The points progress bar of the main screen (object-map key 19) and its gain popup, as the progress tracker
// drives them. This build draws neither: the bar keeps its range, value, labels and full state, the popup
// the record it was last shown with; closing the popup (the player's action) raises Closed.

#include "Tarvik/ClassOf.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace Game
{
// What the gain popup shows: the points gained, whether a level was reached and the player's name value.
class ProgressPopupRecord final : public Tarvik::Object
{
    TARVIK_CLASS(ProgressPopupRecord, Tarvik::Object)

public:
    ProgressPopupRecord() = default;
    ProgressPopupRecord(int64_t gain, bool levelUp, int32_t nameValue)
        : Gain(gain), LevelUp(levelUp), NameValue(nameValue)
    {
    }

    int64_t Gain = 0;
    bool LevelUp = false;
    int32_t NameValue = 0;
};

class ProgressBarView final : public Tarvik::Object
{
    TARVIK_CLASS(ProgressBarView, Tarvik::Object)

public:
    static constexpr int32_t kId = 19;

    bool get_Initialized() const { return Initialized; }
    void set_Initialized(bool value) { Initialized = value; }
    // The bar runs from previous to next and stands at current; full once current reaches next.
    void SetProgress(int64_t current, int64_t next, int64_t previous);
    void ShowGainPopup(ProgressPopupRecord* record);
    // The player closes the gain popup.
    void CloseGainPopup();
    void add_Closed(Tarvik::Action<>* h) { Tarvik::AddHandler(Closed, h); }
    void remove_Closed(Tarvik::Action<>* h) { Tarvik::RemoveHandler(Closed, h); }
    bool get_IsActive() const { return Active; }

    bool Initialized = false;
    bool Active = true;
    int64_t Minimum = 0;
    int64_t Maximum = 0;
    int64_t Value = 0;
    bool Full = false;
    Tarvik::String* CurrentLabel = nullptr;
    Tarvik::String* NextLabel = nullptr;
    ProgressPopupRecord* ShownRecord = nullptr;
    int32_t PopupShows = 0;
    Tarvik::Action<>* Closed = nullptr;
};
} // namespace Game
