/*
 * Stores what the points bar and its gain popup were told to show, so the state can be read back
 * from the fields. SetProgress replaces the whole state of the bar in one call, ShowGainPopup
 * keeps the record and counts the showing, and CloseGainPopup tells the Closed handlers. Bar and
 * popup share no state, and closing leaves the record and the count as they are.
 */
#include "game/ui/windows/ProgressBarView.h"

#include "game/boot/profile/TextFormat.h"
#include "game/util/GameImage.h"

#include "Tarvik/Registration.h"

namespace Game
{
void ProgressBarView::SetProgress(int64_t current, int64_t next, int64_t previous)
{
    // With current 180, next 250 and previous 100 the bar runs from 100 to 250 and stands at 180.
    // The labels are made from 180 and 250 themselves, not from the distance to 100.
    Minimum = previous;
    Maximum = next;
    Value = current;
    CurrentLabel = TextFormat::FormatLong(current);
    NextLabel = TextFormat::FormatLong(next);
    // Reaching next exactly counts: 250 of 250 is full, 249 is not. Value is not clamped, so 260
    // stays 260.
    Full = current >= next;
}

void ProgressBarView::ShowGainPopup(ProgressPopupRecord* record)
{
    // The pointer is kept, not a copy, so a later change to the record shows here too.
    ShownRecord = record;
    ++PopupShows;
}

void ProgressBarView::CloseGainPopup()
{
    if (Tarvik::Action<>* handlers = Closed)
        handlers->Invoke();
}
} // namespace Game

using namespace Game;

TARVIK_REGISTER(ProgressPopupRecord, kGameImage, "Game", "ProgressPopupRecord")
{
    r.Constructor<int64_t, bool, int32_t>();
    r.Field("Gain", &ProgressPopupRecord::Gain);
    r.Field("LevelUp", &ProgressPopupRecord::LevelUp);
    r.Field("NameValue", &ProgressPopupRecord::NameValue);
}
TARVIK_REGISTER(ProgressBarView, kGameImage, "Game", "ProgressBarView")
{
    r.Field("Initialized", &ProgressBarView::Initialized);
    r.Field("Active", &ProgressBarView::Active);
    r.Field("Minimum", &ProgressBarView::Minimum);
    r.Field("Maximum", &ProgressBarView::Maximum);
    r.Field("Value", &ProgressBarView::Value);
    r.Field("Full", &ProgressBarView::Full);
    r.Field("CurrentLabel", &ProgressBarView::CurrentLabel);
    r.Field("NextLabel", &ProgressBarView::NextLabel);
    r.Field("ShownRecord", &ProgressBarView::ShownRecord);
    r.Field("Closed", &ProgressBarView::Closed);
    r.Method("SetProgress", &ProgressBarView::SetProgress);
    r.Method("ShowGainPopup", &ProgressBarView::ShowGainPopup);
    r.Method("CloseGainPopup", &ProgressBarView::CloseGainPopup);
    r.Method("add_Closed", &ProgressBarView::add_Closed);
    r.Method("remove_Closed", &ProgressBarView::remove_Closed);
    r.Method("get_IsActive", &ProgressBarView::get_IsActive);
}
