#include "game/boot/profile/ProfileStore.h"

#include "game/boot/profile/GameFiles.h"
#include "game/util/GameImage.h"

#include "Tarvik/File.h"
#include "Tarvik/Registration.h"

using namespace Game;

Tarvik::String* FileProfileStore::Read()
{
    Tarvik::String* path = GameFiles::ProfilePath();
    return Tarvik::File::Exists(path) ? Tarvik::File::ReadAllText(path) : nullptr;
}

void FileProfileStore::Write(const std::string& text)
{
    GameFiles::WriteReplacing(GameFiles::ProfilePath(), text);
}

void MemoryProfileStore::Write(const std::string& text)
{
    Text = Tarvik::String::New(std::string_view(text));
    ++Writes;
}

TARVIK_REGISTER(ProfileStore, kGameImage, "Game", "ProfileStore")
{
    r.Method("Read", &ProfileStore::Read);
}
TARVIK_REGISTER(FileProfileStore, kGameImage, "Game", "FileProfileStore")
{
    r.Constructor<>();
}
TARVIK_REGISTER(MemoryProfileStore, kGameImage, "Game", "MemoryProfileStore")
{
    r.Constructor<>();
    r.Field("Text", &MemoryProfileStore::Text);
    r.Field("Writes", &MemoryProfileStore::Writes);
}
