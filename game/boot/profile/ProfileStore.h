#pragma once
// Where the player profile's document is kept. The game keeps it in its file under the persistent data path
// (replaced whole through a temporary file, see GameFiles::WriteReplacing); a host that must not touch the disk
// (a headless run of many levels) binds a store of its own in the project container, and the profile resolves
// it when it is made.

#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <string>

namespace Game
{
class ProfileStore : public Tarvik::Object
{
    TARVIK_CLASS(ProfileStore, Tarvik::Object)

public:
    // The stored document, or null when there is none yet. Read errors reach the caller.
    virtual Tarvik::String* Read() = 0;
    // Replaces the stored document. Write errors reach the caller.
    virtual void Write(const std::string& text) = 0;
};

// The profile's file under the persistent data path.
class FileProfileStore final : public ProfileStore
{
    TARVIK_CLASS(FileProfileStore, ProfileStore)

public:
    Tarvik::String* Read() override;
    void Write(const std::string& text) override;
};

// The document held in memory for as long as the store lives.
class MemoryProfileStore final : public ProfileStore
{
    TARVIK_CLASS(MemoryProfileStore, ProfileStore)

public:
    Tarvik::String* Read() override { return Text; }
    void Write(const std::string& text) override;

    Tarvik::String* Text = nullptr;
    // The documents written so far.
    int32_t Writes = 0;
};
} // namespace Game
