#pragma once
// Where the player's saved documents are kept: the profile and the client state's record. The game keeps each
// in its file under the persistent data path (replaced whole through a temporary file, see
// GameFiles::WriteReplacing); a host that must not touch the disk (a headless run of many levels) binds a
// store of its own in the project container, and the profile and the client state resolve it when they are
// made.

#include "Tarvik/Array.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <cstdint>
#include <string>

namespace Game
{
// What a store keeps: each document is read and replaced whole, apart from the others.
enum class SavedDocument : int32_t
{
    Profile,
    ClientState,
};
constexpr int32_t kSavedDocumentCount = 2;

class ProfileStore : public Tarvik::Object
{
    TARVIK_CLASS(ProfileStore, Tarvik::Object)

public:
    // The stored document, or null when there is none yet. Read errors reach the caller; a value that names no
    // document raises ArgumentOutOfRangeException.
    virtual Tarvik::String* Read(SavedDocument document) = 0;
    // Replaces the stored document. Write errors reach the caller.
    virtual void Write(SavedDocument document, const std::string& text) = 0;

    // The store bound in the project's container when there is one, else the files. A container is not
    // made for the question: one made before the game lists its installers would never run them.
    static ProfileStore* Resolve();
};

// Each document in its file under the persistent data path; the client state's folder is made when its
// record is read.
class FileProfileStore final : public ProfileStore
{
    TARVIK_CLASS(FileProfileStore, ProfileStore)

public:
    Tarvik::String* Read(SavedDocument document) override;
    void Write(SavedDocument document, const std::string& text) override;
};

// The documents held in memory for as long as the store lives.
class MemoryProfileStore final : public ProfileStore
{
    TARVIK_CLASS(MemoryProfileStore, ProfileStore)

public:
    Tarvik::String* Read(SavedDocument document) override;
    void Write(SavedDocument document, const std::string& text) override;

    // The profile's documents written so far, and the client state's records.
    int32_t Writes = 0;
    int32_t ClientStateWrites = 0;
    // Each document's UTF-8 bytes, in a buffer kept from one write to the next (a write allocates only when
    // the text outgrows it); a length of -1 when nothing is stored.
    Tarvik::Array<uint8_t>* Bytes[kSavedDocumentCount] = {};
    int32_t Lengths[kSavedDocumentCount] = {-1, -1};
};
} // namespace Game

TARVIK_DECLARE_ENUM(Game::SavedDocument)
