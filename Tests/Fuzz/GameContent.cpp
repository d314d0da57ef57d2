// Fuzzes the game content file the way the item catalogue takes it: the input is the file's text, read into
// the content record as the content loader reads it; then what the catalogue does with the definitions: the
// loadout items of a profile owning a few items linked to them, and the unlock announcements of a few level
// ids (each shown in a headless unlock window and closed again). Reading may fail only with the serializer's
// own errors or the loader's format error.

#include <cstddef>
#include <cstdint>
#include <string>

#include "Platform/Kits/Signals/SignalBus.h"
#include "Runtime/Misc/EndOfFrameCallbacks.h"
#include "Runtime/ScriptingBackend/ScriptingApiInternalCalls.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tools/DataWriters/ScriptFieldsBringUp.h"
#include "game/boot/content/GameContent.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/boot/profile/ProfileStore.h"
#include "game/ui/shop/ItemCatalog.h"
#include "game/ui/windows/LockCounter.h"
#include "game/ui/windows/PopupView.h"
#include "game/util/GameImage.h"
#include "game/util/KeyedObjectMap.h"

#include "Tarvik/Exception.h"
#include "Tarvik/GC.h"
#include "Tarvik/String.h"

namespace
{
bool Quiet(LogType, const char*, va_list)
{
    return false;
}

// A headless window that takes any data: the unlock window's stand-in.
class AnyDataPopup final : public Game::PopupView
{
    TARVIK_CLASS(AnyDataPopup, Game::PopupView)

protected:
    void ReceiveData(Tarvik::Object*) override {}
};
} // namespace

TARVIK_REGISTER(AnyDataPopup, Game::kGameImage, "GameFuzz", "AnyDataPopup") {}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    BringUpScriptFields("Game Content Fuzz Domain", Game::kGameImage);
    RegisterAllInternalCalls();
    SetConsoleLogCallback(&Quiet);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Game::GameContent* content = nullptr;
    try
    {
        content = Game::GameContent::Parse(Tarvik::String::New(std::string(reinterpret_cast<const char*>(data), size)));
    }
    catch (const Tarvik::ThrownException&)
    {
        // The serializer's errors and the loader's format error are the answers to text it cannot read.
        return 0;
    }
    auto* registry = Tarvik::New<Game::KeyedObjectMap>();
    auto* unlock = Tarvik::New<AnyDataPopup>();
    unlock->set_Id(Game::ItemCatalog::kUnlockWindow);
    registry->Register(Game::ItemCatalog::kUnlockWindow, unlock);
    auto* profile = Tarvik::New<Game::PlayerProfile>(Tarvik::New<Game::MemoryProfileStore>());
    // Owned items of kinds the definitions name, and the loadout that shows them.
    for (Game::ItemDefinition* definition : *content->get_ItemDefinitions())
        if (definition->Kind >= 0 && definition->Kind <= 4 && definition->Level >= 0 && definition->Level < 8)
            profile->AddItems(definition->Kind, 1, definition->Level);
    auto* catalog = Tarvik::New<Game::ItemCatalog>(registry, Tarvik::New<Zorva::Kits::SignalBus>(), profile);
    catalog->set_Definitions(content->get_ItemDefinitions());
    catalog->GetLoadoutItems();
    for (int32_t value : {0, 1003, -1, 2147483647})
    {
        try
        {
            Game::LockCounter* lock = catalog->AnnounceUnlock(value);
            if (unlock->get_IsShown())
                unlock->Hide();
            (void)lock->get_Notifier()->get_IsCompleted();
        }
        catch (const Tarvik::ThrownException&)
        {
            // A definition of a kind the item factory does not make is refused with its argument error.
        }
    }
    TriggerEndOfFrameCallbacks();
    return 0;
}
