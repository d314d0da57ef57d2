#include "game/boot/profile/ProfileStore.h"

#include "game/boot/profile/GameFiles.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Injection/ProjectContext.h"

#include "Tarvik/Directory.h"
#include "Tarvik/File.h"
#include "Tarvik/Registration.h"
#include "Tarvik/TypeOf.h"

using namespace Game;

ProfileStore* ProfileStore::Resolve()
{
    if (Zorva::Kits::ProjectContext::HasInstance())
    {
        Zorva::Kits::DiContainer* container = Zorva::Kits::ProjectContext::Get()->get_Container();
        if (container->HasBinding(Tarvik::TypeOf<ProfileStore>()))
            return container->Resolve<ProfileStore>();
    }
    return Tarvik::New<FileProfileStore>();
}

Tarvik::String* FileProfileStore::Read(SavedDocument document)
{
    if (document == SavedDocument::ClientState)
    {
        Tarvik::String* folder = GameFiles::StateFolder();
        if (!Tarvik::Directory::Exists(folder))
            Tarvik::Directory::CreateDirectory(folder);
    }
    Tarvik::String* path = document == SavedDocument::Profile ? GameFiles::ProfilePath() : GameFiles::ClientStatePath();
    return Tarvik::File::Exists(path) ? Tarvik::File::ReadAllText(path) : nullptr;
}

void FileProfileStore::Write(SavedDocument document, const std::string& text)
{
    GameFiles::WriteReplacing(document == SavedDocument::Profile ? GameFiles::ProfilePath()
                                                                 : GameFiles::ClientStatePath(),
                              text);
}

Tarvik::String* MemoryProfileStore::Read(SavedDocument document)
{
    return document == SavedDocument::Profile ? Text : ClientStateText;
}

void MemoryProfileStore::Write(SavedDocument document, const std::string& text)
{
    Tarvik::String* kept = Tarvik::String::New(std::string_view(text));
    if (document == SavedDocument::Profile)
    {
        Text = kept;
        ++Writes;
    }
    else
    {
        ClientStateText = kept;
        ++ClientStateWrites;
    }
}

TARVIK_REGISTER_ENUM(Game::SavedDocument, kGameImage, "Game", "SavedDocument");
TARVIK_REGISTER(ProfileStore, kGameImage, "Game", "ProfileStore")
{
    r.Method("Read", &ProfileStore::Read);
    r.Method("Resolve", &ProfileStore::Resolve);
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
    r.Field("ClientStateText", &MemoryProfileStore::ClientStateText);
    r.Field("ClientStateWrites", &MemoryProfileStore::ClientStateWrites);
}
