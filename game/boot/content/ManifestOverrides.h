#pragma once
// Test groups of players get other package versions than the published ones: the server's manifest lists
// overrides, each for a bit mask of groups, and the first that covers the player's group rewrites the
// manifest's version numbers in memory before the update run compares them with what is installed.

#include "game/boot/content/ContentRecords.h"
#include "game/boot/profile/ProfileRecords.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"

namespace Game
{
class ManifestOverrides final : public Tarvik::Object
{
    TARVIK_CLASS(ManifestOverrides, Tarvik::Object)

public:
    // Picks the first override whose mask holds every bit of the key, copies its id and its versions other
    // than -1 into the manifest, and logs one line. Catches nothing: a value that must land in a chapter or
    // a package slot the manifest lacks, or a missing override list, raises NullReferenceException.
    static void Apply(ContentManifest* manifest, TestGroup key);
};
} // namespace Game
