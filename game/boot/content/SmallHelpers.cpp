/*
 * These helpers work independently of one another. PrefabLoader keeps a static path-to-prefab
 * table that Load fills and Instantiate draws on. AttributionListener turns bridge callbacks into
 * an event or an opened link, while HintScript1101 supplies the dialogs and the trigger number its
 * base class asks for. The registrations at the end expose the types by name, and for the listener
 * those names are what the native side calls.
 */
#include "game/boot/content/SmallHelpers.h"

#include "game/meta/NumberUtil.h"
#include "game/util/GameImage.h"

#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Resources.h"

#include "Tarvik/Registration.h"
#include "Tarvik/TypeOf.h"

namespace Game
{
// Null until the first Load and again after Clear, so Load creates the table on demand.
Tarvik::Dictionary<Tarvik::String*, ZorvaEngine::Object*>* PrefabLoader::s_Prefabs = nullptr;

ZorvaEngine::Object* PrefabLoader::Load(Tarvik::String* path)
{
    if (s_Prefabs == nullptr)
        s_Prefabs = Tarvik::New<Tarvik::Dictionary<Tarvik::String*, ZorvaEngine::Object*>>();
    // Two kinds of empty result must be told apart. A stored null means the path loaded nothing
    // before, and it is returned without another attempt. A non-null pointer that op_Implicit
    // reports as false is a prefab the engine has destroyed, and it falls through to a new load.
    ZorvaEngine::Object* prefab = nullptr;
    // A prefab that went with the unused assets (a chapter map's unload lets them go) is loaded again.
    if (s_Prefabs->TryGetValue(path, prefab) && (prefab == nullptr || ZorvaEngine::Object::op_Implicit(prefab)))
        return prefab;
    prefab = ZorvaEngine::Resources::Load(path, Tarvik::TypeOf<ZorvaEngine::GameObject>());
    // Set also replaces an existing entry, which is needed when a destroyed prefab is loaded again
    // under the same path.
    s_Prefabs->Set(path, prefab);
    return prefab;
}

ZorvaEngine::Object* PrefabLoader::Instantiate(Tarvik::String* path, ZorvaEngine::Transform* parent)
{
    // The false keeps the prefab's local placement relative to the parent, instead of preserving
    // its world position.
    return ZorvaEngine::Object::Instantiate(Load(path), parent, false);
}

void AttributionListener::add_ConversionDataReceived(Tarvik::Action<Tarvik::String*>* handler)
{
    Tarvik::AddHandler(ConversionDataReceived, handler);
}

void AttributionListener::remove_ConversionDataReceived(Tarvik::Action<Tarvik::String*>* handler)
{
    Tarvik::RemoveHandler(ConversionDataReceived, handler);
}

void AttributionListener::OnConversionData(Tarvik::String* data)
{
    // The handler list is read once into a local, so the null check and the call use the same
    // list.
    if (Tarvik::Action<Tarvik::String*>* handlers = ConversionDataReceived)
        handlers->Invoke(data);
}

void AttributionListener::OnStoreLinkGenerated(Tarvik::String* link)
{
    ZorvaEngine::Application::OpenURL(link);
}

int32_t HintScript1101::TriggerValue()
{
    // Chapter 4 and level 1 go in as separate numbers and come back as the single value the
    // trigger is compared by.
    return NumberUtil::ConcatInts(4, 1);
}

HintDialog* HintScript1101::FirstDialog()
{
    return Tarvik::New<HintDialog>()->With(Tarvik::New<HintEntry>(Text("hint_1101_intro"), 3));
}

void HintScript1101::QueueActions()
{
    // This is the middle step of the hint: its text comes between the intro of FirstDialog and the
    // closing text of ClosingDialog.
    Queue(Tarvik::New<HintAction>(
        Bus, Tarvik::New<HintDialog>()->With(Tarvik::New<HintEntry>(Text("hint_1101_move"), 0, 3)), 5));
}

HintDialog* HintScript1101::ClosingDialog()
{
    return Tarvik::New<HintDialog>()->With(Tarvik::New<HintEntry>(Text("hint_1101_done"), 3, 0));
}

void PositionedBoardView::SetPosition(float x, float y)
{
    // World coordinates are set, so the parent's offset is not added, and any earlier depth is
    // replaced by 0.
    Tarvik::Ref<ZorvaEngine::Transform>(target)->set_position(ZorvaEngine::Vector3(x, y, 0.0f));
}
} // namespace Game

using namespace Game;

TARVIK_REGISTER(PrefabLoader, kGameImage, "Game", "PrefabLoader")
{
    r.Method("Load", &PrefabLoader::Load);
    r.Method("Instantiate", &PrefabLoader::Instantiate);
}
TARVIK_REGISTER(AttributionListener, kGameImage, "Game", "AttributionListener")
{
    // The member is public in C++ but registered as private, so reflection presents the add and
    // remove methods as the way in.
    r.Field("ConversionDataReceived", &AttributionListener::ConversionDataReceived)
        .Flags(Tarvik::FieldAttributes::Private);
    r.Method("add_ConversionDataReceived", &AttributionListener::add_ConversionDataReceived);
    r.Method("remove_ConversionDataReceived", &AttributionListener::remove_ConversionDataReceived);
    // The bridge finds its receivers by these strings, so they must keep matching the SDK's
    // callback names. The callbacks with empty bodies are registered too, so that their messages
    // find a receiver.
    r.Method("OnConversionData", &AttributionListener::OnConversionData);
    r.Method("OnStoreLinkGenerated", &AttributionListener::OnStoreLinkGenerated);
    r.Method("OnConversionDataFailed", &AttributionListener::OnConversionDataFailed);
    r.Method("OnAppOpenAttribution", &AttributionListener::OnAppOpenAttribution);
    r.Method("OnAppOpenAttributionFailed", &AttributionListener::OnAppOpenAttributionFailed);
    r.Method("OnDeepLink", &AttributionListener::OnDeepLink);
    r.Method("OnPurchaseValidated", &AttributionListener::OnPurchaseValidated);
    r.Method("OnPurchaseValidationFailed", &AttributionListener::OnPurchaseValidationFailed);
    r.Method("OnRequestFailed", &AttributionListener::OnRequestFailed);
    r.Method("OnSdkStarted", &AttributionListener::OnSdkStarted);
    r.Method("OnSessionStarted", &AttributionListener::OnSessionStarted);
    r.Method("OnRequestSucceeded", &AttributionListener::OnRequestSucceeded);
}
TARVIK_REGISTER(HintScript1101, kGameImage, "Game", "HintScript1101")
{
    r.Constructor<Tarvik::Object*>();
}
TARVIK_REGISTER(PositionedBoardView, kGameImage, "Game", "PositionedBoardView")
{
    r.Field("target", &PositionedBoardView::target);
    // The cast picks the overload taking two floats; the base class's SetPosition is visible under
    // the same name, so the bare address would be ambiguous.
    r.Method("SetPosition", static_cast<void (PositionedBoardView::*)(float, float)>(&PositionedBoardView::SetPosition));
    r.Method("Release", &PositionedBoardView::Release);
    r.Method("Refresh", &PositionedBoardView::Refresh);
    r.Method("Clear", &PositionedBoardView::Clear);
}
TARVIK_REGISTER(BoardValueSignal, kGameImage, "Game", "BoardValueSignal")
{
    r.Field("Number", &BoardValueSignal::Number);
    r.Field("Flag", &BoardValueSignal::Flag);
    r.Field("Value", &BoardValueSignal::Value);
}
