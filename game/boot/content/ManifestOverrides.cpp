/*
 * Rewrites package versions in a manifest for one test group. Choose finds the override, Apply
 * walks its root packages and then its chapters, and SetVersion makes each change and adds a line
 * to a report that is logged at the end. Changes land one by one, so an exception midway leaves
 * the earlier ones in the manifest and the report unlogged.
 */
#include "game/boot/content/ManifestOverrides.h"

#include "game/util/GameImage.h"

#include "ScriptAPI/Core/Debug.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"

#include <string>

namespace Game
{
namespace
{
// Sets a package's version; the slot must hold a package once a value has to land in it.
void SetVersion(ContentPackage* package, int32_t version, const std::string& what, std::string& report)
{
    if (package == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>(Tarvik::String::New("No package for " + what));
    // The line is built before the assignment because it shows the old version, as in "chapter 3
    // kind 2: 4 -> 7".
    report += what + ": " + std::to_string(package->version) + " -> " + std::to_string(version) + "\n";
    package->version = version;
}

ManifestOverride* Choose(ContentManifest* manifest, int32_t key)
{
    if (manifest->overrides == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>("The manifest has no override list");
    for (int32_t i = 0; i < manifest->overrides->Count(); ++i)
    {
        ManifestOverride* candidate = (*manifest->overrides)[i];
        // The expression keeps the key's bits that the mask lacks. Key 0101 fits mask 0111
        // (nothing left) but not mask 0011 (0100 left). Key 0 fits every mask, and the first fit
        // wins, so the list's order decides.
        if (candidate != nullptr && (key & ~candidate->mask) == 0)
            return candidate;
    }
    return nullptr;
}

void ApplyChapter(ContentManifest* manifest, ChapterOverride* change, std::string& report)
{
    ChapterEntry* entry = manifest->FindChapter(change->chapter);
    const std::string prefix = "chapter " + std::to_string(change->chapter) + " kind ";
    // Pairs each version with the slot it belongs to. The order sets the order of the report lines
    // and which missing slot raises first.
    const struct
    {
        int32_t version;
        ContentPackage* ChapterEntry::*slot;
        const char* kind;
    } order[] = {{change->kind2Version, &ChapterEntry::kind2Package, "2"},
                 {change->kind3Version, &ChapterEntry::kind3Package, "3"},
                 {change->kind1Version, &ChapterEntry::kind1Package, "1"},
                 {change->kind0Version, &ChapterEntry::kind0Package, "0"},
                 {change->kind6Version, &ChapterEntry::kind6Package, "6"}};
    for (const auto& item : order)
    {
        // Only -1 means "leave as it is"; 0 is applied like any other version.
        if (item.version == -1)
            continue;
        // An absent chapter only matters once a value has to be applied to it.
        if (entry == nullptr)
            Tarvik::Throw<Tarvik::NullReferenceException>(
                Tarvik::String::New("No chapter " + std::to_string(change->chapter) + " in the manifest"));
        SetVersion(entry->*item.slot, item.version, prefix + item.kind, report);
    }
}
} // namespace

void ManifestOverrides::Apply(ContentManifest* manifest, TestGroup key)
{
    if (manifest == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>("manifest");
    std::string report;
    if (ManifestOverride* chosen = Choose(manifest, static_cast<int32_t>(key)))
    {
        // Set as soon as an override is chosen, even if all its versions are -1.
        manifest->overrideId = chosen->id;
        if (chosen->rootPackage1Version != -1)
            SetVersion(manifest->rootPackage1, chosen->rootPackage1Version, "rootPackage1", report);
        if (chosen->rootPackage3Version != -1)
            SetVersion(manifest->rootPackage3, chosen->rootPackage3Version, "rootPackage3", report);
        if (chosen->chapters != nullptr)
            for (int32_t i = 0; i < chosen->chapters->Count(); ++i)
                if (ChapterOverride* change = (*chosen->chapters)[i])
                    ApplyChapter(manifest, change, report);
    }
    // The report is also empty when the chosen override changes no version, so this line does not
    // prove that overrideId was left alone.
    if (report.empty())
    {
        ZorvaEngine::Debug::Log(Tarvik::String::New("Content manifest: no override applies"));
        return;
    }
    const std::string group = Tarvik::Box(key)->ToString()->ToUtf8();
    ZorvaEngine::Debug::Log(Tarvik::String::New("Content manifest overrides for test group " + group + ":\n" + report));
}
} // namespace Game

TARVIK_REGISTER(Game::ManifestOverrides, Game::kGameImage, "Game", "ManifestOverrides") {}
