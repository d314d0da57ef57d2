#pragma once
// Small script types the rest of the game uses: the prefab cache, the attribution SDK's callback receiver,
// the hint of chapter 4's first level, a board view placed at board coordinates and a board value signal.

#include "game/board/config/GameSignals.h"
#include "game/board/ui/HintScripts.h"
#include "game/views/pieces/PooledView.h"

#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Transform.h"

#include "Tarvik/Delegate.h"
#include "Tarvik/Dictionary.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace Game
{
// Prefabs of the application's resources, each loaded once by path and again after an unload of the unused
// assets took it; a path that loads nothing is remembered as nothing.
class PrefabLoader final : public Tarvik::Object
{
    TARVIK_CLASS(PrefabLoader, Tarvik::Object)

public:
    static ZorvaEngine::Object* Load(Tarvik::String* path);
    // A new instance under the parent (at the top of the scene without one).
    static ZorvaEngine::Object* Instantiate(Tarvik::String* path, ZorvaEngine::Transform* parent);
    // Forgets every cached prefab.
    static void Clear() { s_Prefabs = nullptr; }

private:
    static Tarvik::Dictionary<Tarvik::String*, ZorvaEngine::Object*>* s_Prefabs;
};

// The component the attribution SDK's native bridge sends its callbacks to, by method name. Only the
// conversion data is passed on, and a store link is opened; the other callbacks are acknowledged.
class AttributionListener final : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(AttributionListener, ZorvaEngine::MonoBehaviour)

public:
    void add_ConversionDataReceived(Tarvik::Action<Tarvik::String*>* handler);
    void remove_ConversionDataReceived(Tarvik::Action<Tarvik::String*>* handler);

    // Raises ConversionDataReceived with the text, unchanged; dropped without a handler.
    void OnConversionData(Tarvik::String* data);
    // Opens the text as an address.
    void OnStoreLinkGenerated(Tarvik::String* link);
    void OnConversionDataFailed(Tarvik::String*) {}
    void OnAppOpenAttribution(Tarvik::String*) {}
    void OnAppOpenAttributionFailed(Tarvik::String*) {}
    void OnDeepLink(Tarvik::String*) {}
    void OnPurchaseValidated(Tarvik::String*) {}
    void OnPurchaseValidationFailed(Tarvik::String*) {}
    void OnRequestFailed(Tarvik::String*) {}
    void OnSdkStarted() {}
    void OnSessionStarted() {}
    void OnRequestSucceeded() {}

    Tarvik::Action<Tarvik::String*>* ConversionDataReceived = nullptr;
};

// The hint of chapter 4, level 1.
class HintScript1101 final : public TriggeredHint
{
    TARVIK_CLASS(HintScript1101, TriggeredHint)

public:
    int32_t HintId() override { return 1101; }
    int32_t TriggerValue() override;

protected:
    HintDialog* FirstDialog() override;
    void QueueActions() override;
    HintDialog* ClosingDialog() override;
};

class PositionedBoardView final : public PooledView
{
    TARVIK_CLASS(PositionedBoardView, PooledView)

public:
    using PooledView::SetPosition;
    // Moves the target to (x, y, 0) in the world.
    void SetPosition(float x, float y);
    // Hands the view back to the view registry.
    void Release() { ViewRegistry::Register(this); }
    void Refresh() {}
    void Clear() {}
    void OnShown() override {}
    void OnHidden() override {}

    ZorvaEngine::Transform* target = nullptr;
};

class BoardValueSignal final : public SignalBase
{
    TARVIK_CLASS(BoardValueSignal, SignalBase)

public:
    int32_t Number = 0;
    bool Flag = false;
    int32_t Value = 0;
};
} // namespace Game
