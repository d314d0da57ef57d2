/*
 * Turns the game content file in the persistent data folder into an object. Load reads the whole
 * text and passes it to Parse, which guarantees a definitions list that is not null and has no
 * null entries. LevelTable gets no such treatment and may be null.
 */
#include "game/boot/content/GameContent.h"

#include "game/ui/battle/LevelTables.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Json/JsonSerializer.h"
#include "ScriptAPI/Core/Application.h"

#include "Tarvik/Exception.h"
#include "Tarvik/File.h"
#include "Tarvik/Path.h"
#include "Tarvik/Registration.h"

namespace Game
{
Tarvik::String* GameContent::get_Path()
{
    return Tarvik::Path::Combine(ZorvaEngine::Application::get_persistentDataPath(), Tarvik::String::New(kFileName));
}

GameContent* GameContent::Load()
{
    return Parse(Tarvik::File::ReadAllText(get_Path()));
}

GameContent* GameContent::Parse(Tarvik::String* text)
{
    auto* content = Zorva::Kits::JsonConvert::DeserializeObject<GameContent>(text);
    // A text that yields no object ends as an exception here, so callers of Load and Parse need no
    // null check on the result.
    if (content == nullptr)
        Tarvik::Throw<Tarvik::FormatException>("The game content file holds no content.");
    // The constructor already supplies a list, so null here means that deserialising replaced it.
    if (content->ItemDefinitions == nullptr)
        content->ItemDefinitions = Tarvik::New<Tarvik::List<ItemDefinition*>>();
    // A null entry in the file stays out, so readers never meet one.
    for (int32_t i = content->ItemDefinitions->Count() - 1; i >= 0; --i)
        if ((*content->ItemDefinitions)[i] == nullptr)
            content->ItemDefinitions->RemoveAt(i);
    // The loop above went from the last index down because RemoveAt shifts the later entries: [a,
    // null, null, b] becomes [a, b] with nothing skipped.
    return content;
}
} // namespace Game

TARVIK_REGISTER(Game::ItemDefinition, Game::kGameImage, "Game", "ItemDefinition")
{
    using Game::ItemDefinition;
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Constructor<>();
    r.Field("Kind", &ItemDefinition::Kind);
    r.Field("Level", &ItemDefinition::Level);
    r.Field("Price", &ItemDefinition::Price);
    r.Field("UnlockAt", &ItemDefinition::UnlockAt);
}

TARVIK_REGISTER(Game::GameContent, Game::kGameImage, "Game", "GameContent")
{
    using Game::GameContent;
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Constructor<>();
    r.Field("ItemDefinitions", &GameContent::ItemDefinitions);
    r.Field("LevelTable", &GameContent::LevelTable);
    r.Method("Load", &GameContent::Load);
    r.Method("get_ItemDefinitions", &GameContent::get_ItemDefinitions);
}
