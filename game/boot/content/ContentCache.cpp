#include "game/boot/content/ContentCache.h"

#include "game/util/GameImage.h"

#include "Platform/Kits/Json/JsonSerializer.h"
#include "ScriptAPI/Core/Application.h"

#include "Tarvik/File.h"
#include "Tarvik/Path.h"
#include "Tarvik/Registration.h"

namespace Game
{
namespace
{
// Appended directly to the persistent data path, so it brings its own separator.
constexpr const char* kChapterFlagsName = "/chapterflags";
constexpr const char* kDataExtension = ".json";
} // namespace

bool ChapterFlagList::IsSet(int32_t chapter)
{
    for (int32_t i = 0; i < flags->Count(); ++i)
    {
        ChapterFlag* entry = (*flags)[i];
        if (entry != nullptr && entry->chapter == chapter)
            return entry->flag;
    }
    return false;
}

ChapterFlagList* ContentCache::GetChapterFlags()
{
    Tarvik::String* path = Tarvik::Path::ChangeExtension(
        Tarvik::String::Concat(ZorvaEngine::Application::get_persistentDataPath(),
                               Tarvik::String::New(kChapterFlagsName)),
        Tarvik::String::New(kDataExtension));
    Tarvik::List<ChapterFlag*>* flags = nullptr;
    if (Tarvik::File::Exists(path))
        flags = Zorva::Kits::JsonConvert::DeserializeObject<Tarvik::List<ChapterFlag*>>(Tarvik::File::ReadAllText(path));
    return Tarvik::New<ChapterFlagList>(flags);
}
} // namespace Game

TARVIK_REGISTER(Game::ChapterFlag, Game::kGameImage, "Game", "ChapterFlag")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("chapter", &Game::ChapterFlag::chapter);
    r.Field("flag", &Game::ChapterFlag::flag);
}
TARVIK_REGISTER(Game::ChapterFlagList, Game::kGameImage, "Game", "ChapterFlagList")
{
    r.Constructor<Tarvik::List<Game::ChapterFlag*>*>();
    r.Field("flags", &Game::ChapterFlagList::flags);
    r.Method("IsSet", &Game::ChapterFlagList::IsSet);
}
TARVIK_REGISTER(Game::ContentCache, Game::kGameImage, "Game", "ContentCache")
{
    r.Method("GetChapterFlags", &Game::ContentCache::GetChapterFlags);
}
