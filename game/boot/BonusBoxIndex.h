#pragma once
// The bonus boxes that are earned and not yet claimed, by box id (the chapter numbers of the boxes' map
// places), with the chapter each belongs to: read from the profile once, then kept current from the box
// signals. It tells its subscribers whether any box waits, brings the current chapter's waiting box into view,
// or offers to go to the nearest chapter that has one. Main thread only.

#include "Tarvik/ClassOf.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/Dictionary.h"
#include "Tarvik/Enumerator.h"
#include "Tarvik/List.h"
#include "Tarvik/Object.h"

#include <cstdint>

namespace Zorva::Kits
{
class SignalBus;
}

namespace Game
{
class BonusBoxChangedSignal;
class ChapterAsset;
class ChapterMapController;
class PlayerProfile;
class PopupService;

class BonusBoxIndex final : public Tarvik::Object, public Tarvik::IDisposable
{
    TARVIK_CLASS(BonusBoxIndex, Tarvik::Object)

public:
    static constexpr const char* kNearestBoxKey = "bonus_box.nearest";
    static constexpr int32_t kNotFound = -1;

    BonusBoxIndex() = default;

    // Builds the index the first time only. ArgumentException for a box id earned twice in the profile.
    void Initialize();
    bool HasAny() const { return waiting != nullptr && waiting->Count() > 0; }
    // Without a waiting box anywhere from chapter 0 to the highest one, nothing opens (logged).
    void OpenNearest();
    // The nearest key to n, lower first at equal distance, within 0 ... the highest chapter; kNotFound.
    int32_t FindNearest(int32_t n);
    // The chapter, highest first, whose first and last levels enclose the level; ArgumentException naming
    // the level when none does.
    int32_t ChapterOfLevel(Tarvik::List<ChapterAsset*>* chapters, int32_t level);
    void OnBoxChanged(BonusBoxChangedSignal* signal);
    // Stops following the box signals.
    void Dispose() override;

    void add_AnyChanged(Tarvik::Action<bool>* handler) { Tarvik::AddHandler(AnyChanged, handler); }
    void remove_AnyChanged(Tarvik::Action<bool>* handler) { Tarvik::RemoveHandler(AnyChanged, handler); }

    PlayerProfile* profile = nullptr;
    Zorva::Kits::SignalBus* signalBus = nullptr;
    // Scrolls to the waiting box, or opens the box's chapter with the box in focus.
    ChapterMapController* mapController = nullptr;
    PopupService* popups = nullptr;
    Tarvik::Action<bool>* AnyChanged = nullptr;
    Tarvik::Dictionary<int32_t, int32_t>* waiting = nullptr;

private:
    Tarvik::DelegateBase* Handler();
};
} // namespace Game
