#pragma once
// Brings the content cache up to date for a range of chapters in two passes: first what the application
// package ships, then what the content server offers. Each pass fetches the source's manifest, refuses
// content that needs a newer application, wipes the cache when the content generation rises, lets the
// source fetch the changed packages and installs the source's manifest. Only the server pass's progress
// reaches the rest of the game, as signals.

#include "game/boot/content/ContentDownloader.h"
#include "game/boot/content/ContentUpdateResult.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/Object.h"
#include "Tarvik/Task.h"

#include <cstdint>

namespace Zorva::Kits
{
class SignalBus;
}

namespace Game
{
class ContentOptions;

class ContentUpdater final : public Tarvik::Object
{
    TARVIK_CLASS(ContentUpdater, Tarvik::Object)

public:
    ContentUpdater() = default;

    // Leaves the options' fromAppPackage false.
    Tarvik::Async<ContentUpdateResult> UpdateAsync(ContentOptions* options);
    // Installed content that does not load (another build's, damaged) is installed again from the application
    // package, one error line each; (Failed, ContentNotLoadable) when it still does not load, else Succeeded.
    // Leaves the options' fromAppPackage false.
    Tarvik::Async<ContentUpdateResult> RepairAsync(ContentOptions* options);
    void OnProgress(float progress);
    void OnPackagesProgress(int32_t done, int32_t total);

    IContentSource* source = nullptr;
    Zorva::Kits::SignalBus* signalBus = nullptr;

private:
    Tarvik::Action<float>* m_ProgressHandler = nullptr;
    Tarvik::Action<int32_t, int32_t>* m_PackagesHandler = nullptr;
};
} // namespace Game
