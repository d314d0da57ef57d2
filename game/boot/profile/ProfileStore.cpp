/*
 * Moves the text of the saved documents in and out of a store, which keeps them either in files or
 * in memory buffers. Resolve picks the store: one bound in the project container wins, otherwise a
 * new file store is made. Both kinds of store pass the document value through SlotOf before they
 * touch a path or a buffer, so a bad value raises with nothing changed. A read that finds nothing
 * gives null, which is a different answer from an empty document.
 */
#include "game/boot/profile/ProfileStore.h"

#include "game/boot/profile/GameFiles.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Injection/ProjectContext.h"

#include "Tarvik/Directory.h"
#include "Tarvik/Exception.h"
#include "Tarvik/File.h"
#include "Tarvik/Registration.h"
#include "Tarvik/TypeOf.h"

#include <algorithm>
#include <cstring>

using namespace Game;

namespace
{
// The document's place in a store's tables; a value that names no document raises.
std::size_t SlotOf(SavedDocument document)
{
    const auto at = static_cast<int32_t>(document);
    if (at < 0 || at >= kSavedDocumentCount)
        Tarvik::Throw<Tarvik::ArgumentOutOfRangeException>("document");
    return static_cast<std::size_t>(at);
}
} // namespace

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
    // Called for its range check alone; the slot is not used. Without it the choice of path below
    // would take any unknown value for the client state.
    SlotOf(document);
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
    SlotOf(document);
    GameFiles::WriteReplacing(
        document == SavedDocument::Profile ? GameFiles::ProfilePath() : GameFiles::ClientStatePath(), text);
}

Tarvik::String* MemoryProfileStore::Read(SavedDocument document)
{
    const std::size_t at = SlotOf(document);
    // An empty text that was written has length 0 and passes this test, so it is not reported as
    // missing.
    if (Lengths[at] < 0)
        return nullptr;
    // The length comes from Lengths and not from the buffer, which can be longer and still hold
    // the tail of an earlier, longer text.
    return Tarvik::String::NewLen(reinterpret_cast<const char*>(Bytes[at]->Items()),
                                  static_cast<std::size_t>(Lengths[at]));
}

void MemoryProfileStore::Write(SavedDocument document, const std::string& text)
{
    const std::size_t at = SlotOf(document);
    // Lengths are kept as int32_t. The check comes before any change, so a text that is too long
    // leaves the stored document as it was.
    if (text.size() > static_cast<std::size_t>(INT32_MAX))
        Tarvik::Throw<Tarvik::OutOfMemoryException>();
    const auto length = static_cast<int32_t>(text.size());
    if (Bytes[at] == nullptr || Bytes[at]->Length() < length)
    {
        // Twice the old room, so that a document that keeps growing is copied into a new buffer rarely.
        const int64_t doubled = 2 * static_cast<int64_t>(Bytes[at] != nullptr ? Bytes[at]->Length() : 0);
        // A room of 100 bytes becomes 200 for a text of 150 and 500 for a text of 500; a first
        // write gets exactly its own length. The doubling is done in 64 bits so that it cannot
        // overflow before the clamp.
        Bytes[at] = Tarvik::Array<uint8_t>::New(std::clamp<int64_t>(doubled, length, INT32_MAX));
    }
    std::memcpy(Bytes[at]->Items(), text.data(), text.size());
    Lengths[at] = length;
    ++(document == SavedDocument::Profile ? Writes : ClientStateWrites);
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
    r.Field("Writes", &MemoryProfileStore::Writes);
    r.Field("ClientStateWrites", &MemoryProfileStore::ClientStateWrites);
}
