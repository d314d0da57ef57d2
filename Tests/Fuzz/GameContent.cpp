// Fuzzes the game content file the way the item catalogue takes it: the input is the file's text, read into
// the content record as the content loader reads it; then what the catalogue does with the definitions: the
// loadout items of a profile owning a few items linked to them, and the unlock announcements of a few level
// ids (each shown in a headless unlock window and closed again). Reading may fail only with the serializer's
// own errors or the loader's format error.

#include <cstddef>
#include <cstdint>
#include <string>

#include "Platform/Kits/Json/JsonSerializer.h"
#include "Platform/Kits/Signals/SignalBus.h"
#include "Runtime/Misc/EndOfFrameCallbacks.h"
#include "Runtime/ScriptingBackend/ScriptingApiInternalCalls.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Fuzz/FuzzCorpus.h"
#include "Tools/DataWriters/ScriptFieldsBringUp.h"
#include "game/boot/content/GameContent.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/boot/profile/ProfileStore.h"
#include "game/ui/battle/LevelTables.h"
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

namespace
{
// Content files as the content's serializer writes them: item definitions of every kind the catalogue makes,
// some unlocked by a level, and a unit level table of a few rows; one of them without the table.
void WriteSeeds(const std::string& folder)
{
    auto* content = Tarvik::New<Game::GameContent>();
    for (int32_t kind = 0; kind <= 4; ++kind)
        for (int32_t level = 1; level <= 2; ++level)
            content->ItemDefinitions->Add(
                Tarvik::New<Game::ItemDefinition>(kind, level, 100 * kind + 50 * level, level == 2 ? 1003 : 0));
    fuzzcorpus::WriteSeed(folder, "definitions.json", Zorva::Kits::JsonConvert::SerializeObject(content)->ToUtf8());
    content->LevelTable = Tarvik::New<Game::LevelTable>();
    for (int32_t level = 1; level <= 3; ++level)
    {
        auto* row = Tarvik::New<Game::LevelTableRow>();
        row->DefaultEntry = Tarvik::New<Game::LevelTableEntry>(0, 10 * level);
        row->Entries = Tarvik::New<Tarvik::List<Game::LevelTableEntry*>>();
        row->Entries->Add(Tarvik::New<Game::LevelTableEntry>(3, 25 * level));
        content->LevelTable->Rows->Add(row);
    }
    fuzzcorpus::WriteSeed(folder, "definitions-and-levels.json",
                          Zorva::Kits::JsonConvert::SerializeObject(content)->ToUtf8());
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    BringUpScriptFields("Game Content Fuzz Domain", Game::kGameImage);
    RegisterAllInternalCalls();
    SetConsoleLogCallback(&Quiet);
    fuzzcorpus::SeedIfEmpty(*argc, *argv, &WriteSeeds);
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
