/*
 * Reads one level out of a player-data folder and turns it into text, in two separate steps. The
 * loading half reads the manifest as JSON, finds the chapter's package, copies its archive into
 * the content cache and then asks the cache for the level, so the cache has to be filled and
 * pointed at the chapter before the read. Failures come back as null with a message, whether a
 * file could not be read or the game code threw. The printing half works on the loaded level alone
 * and touches no files.
 */
#include "Tools/level-print/LevelPrinter.h"

#include "game/board/model/BoardCell.h"
#include "game/board/model/ElementBase.h"
#include "game/board/model/LevelData.h"
#include "game/board/model/LevelRecords.h"
#include "game/boot/content/ContentCache.h"
#include "game/boot/content/ContentNames.h"
#include "game/boot/content/ContentPaths.h"
#include "game/boot/content/ContentRecords.h"
#include "game/boot/content/ContentStorage.h"
#include "game/boot/content/ContentUrls.h"
#include "game/boot/profile/LevelIds.h"
#include "game/meta/MissionDefinitions.h"

#include "Platform/Kits/Json/JsonSerializer.h"

#include "Tarvik/Exception.h"
#include "Tarvik/File.h"
#include "Tarvik/FileStream.h"
#include "Tarvik/List.h"
#include "Tarvik/TypeOf.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace
{
// Shipped packages are small; a larger file is a mistake rather than content.
constexpr std::streamsize kMaxPackageBytes = 64 << 20;

// Reads a whole file into `bytes`, for the manifest as well as for the archive. On false the
// buffer's content is not to be used: it may be untouched, or resized and only partly filled.
bool ReadFile(const std::string& path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    in.seekg(0, std::ios::end);
    const std::streamsize size = in.tellg();
    // Covers an empty file and a failed tellg, which gives -1, before the size is cast to an
    // unsigned type for the resize.
    if (size <= 0 || size > kMaxPackageBytes)
        return false;
    in.seekg(0, std::ios::beg);
    bytes.resize(static_cast<std::size_t>(size));
    return static_cast<bool>(in.read(bytes.data(), size));
}

// Writes the shipped package into the cache and commits it, as a content update from the application
// package does.
void Install(Game::ContentPackage* package, const std::string& bytes)
{
    // Element 0 is addressed in the copy below, so the package must hold at least one byte;
    // ReadFile refuses empty files and so keeps that rule.
    auto* buffer = Tarvik::Array<uint8_t>::New(static_cast<int64_t>(bytes.size()));
    std::memcpy(&(*buffer)[0], bytes.data(), bytes.size());
    Game::ContentStorage* storage = Game::ContentCache::GetStorage();
    Tarvik::FileStream* stream = storage->OpenWrite(package);
    stream->Write(buffer, 0, buffer->Length());
    // The stream is closed before the commit, so the package is committed only once its bytes are
    // written. If the write throws, the commit is not reached.
    stream->Dispose();
    storage->Commit(package);
}

// Returns null with `error` set for an unreadable file or an unknown chapter. Errors inside the
// cache or the JSON reader arrive as exceptions, which LoadLevelFromPlayerData turns into
// messages.
Game::LevelData* LoadLevel(const std::string& shipped, int32_t levelId, std::string& error)
{
    std::string text;
    const std::string manifestPath =
        shipped + "/" + Game::ContentNames::kManifestName + Game::ContentNames::kDataExtension;
    if (!ReadFile(manifestPath, text))
    {
        error = "cannot read " + manifestPath;
        return nullptr;
    }
    auto* manifest = Tarvik::Cast<Game::ContentManifest>(
        Zorva::Kits::JsonConvert::DeserializeUtf8(text, Tarvik::ClassOf<Game::ContentManifest>(), nullptr));
    // Level 9 belongs to chapter 0 and level 2001 to chapter 2.
    const int32_t chapter = Game::LevelIds::Parse(levelId).chapter;
    Game::ChapterEntry* entry = nullptr;
    // Null entries are skipped. There is no early exit, so of two entries for the same chapter the
    // later one is used.
    for (Game::ChapterEntry* candidate : *Tarvik::Ref<Tarvik::List<Game::ChapterEntry*>>(manifest->chapters))
        if (candidate != nullptr && candidate->chapter == chapter)
            entry = candidate;
    if (entry == nullptr || entry->kind0Package == nullptr)
    {
        error = "the shipped content has no level archive for chapter " + std::to_string(chapter);
        return nullptr;
    }
    Game::ContentPackage* package = entry->kind0Package;
    // The shipped archive lies where the game's application-package pass asks for it: at the package's
    // address for its chapter, kind and version below the shipped folder.
    const std::string archivePath =
        shipped + "/" + Game::ContentUrls::RelativePackagePath(package->chapter, package->kind, package->version);
    std::string bytes;
    if (!ReadFile(archivePath, bytes))
    {
        error = "cannot read " + archivePath;
        return nullptr;
    }
    // The read at the end is handed a level id but no chapter, so the archive is installed and the
    // chapter made current first.
    Install(package, bytes);
    Game::ContentCache::SetCurrentChapter(chapter);
    // The level's converters come as an array while the cache's reader is given a list, hence the
    // copy.
    auto* converters = Tarvik::New<Tarvik::List<Zorva::Kits::JsonConverter*>>();
    Tarvik::Array<Zorva::Kits::JsonConverter*>* list = Game::LevelData::CreateConverters();
    for (int32_t i = 0; i < list->Length(); ++i)
        converters->Add((*list)[i]);
    return Tarvik::Cast<Game::LevelData>(
        Game::ContentCache::LoadLevel(levelId, Tarvik::TypeOf<Game::LevelData>(), converters));
}

std::string Vector(ZorvaEngine::Vector2Int v)
{
    return "(" + std::to_string(v.m_X) + ", " + std::to_string(v.m_Y) + ")";
}
} // namespace

// Turns exceptions of the script side into the same null and message as plain failures, in the
// form "ContentMissingException: No content file for level 9". C++ exceptions of other types pass
// through.
Game::LevelData* LoadLevelFromPlayerData(const std::string& playerData, int32_t levelId, std::string& error)
{
    try
    {
        return LoadLevel(playerData + "/Data/Raw/content", levelId, error);
    }
    catch (const Tarvik::ThrownException& e)
    {
        Tarvik::Exception* exception = e.Get();
        error = std::string(exception->GetClass()->Name()) + ": " + exception->GetMessage()->ToUtf8();
        return nullptr;
    }
}

// The level must not be null. The text is matched by the tests down to spaces and line ends, so a
// change of format has to be made there too.
std::string PrintLevel(Game::LevelData* level, int32_t levelId)
{
    std::ostringstream out;
    Game::BoardMap* map = level->get_Map();
    // A level without a map prints as 0 rows x 0 columns and has no row lines.
    const int32_t rows = map != nullptr ? map->GetLength(0) : 0;
    const int32_t columns = map != nullptr ? map->GetLength(1) : 0;
    out << "level " << levelId << ": " << rows << " rows x " << columns << " columns, version "
        << (level->Version != nullptr ? level->Version->ToUtf8() : "-") << ", music \""
        << (level->Music != nullptr ? level->Music->ToUtf8() : "") << "\"\n";
    for (int32_t row = 0; row < rows; ++row)
    {
        out << "row " << row << ":";
        for (int32_t column = 0; column < columns; ++column)
        {
            Game::BoardCell* cell = map->Get(row, column);
            out << " " << cell->get_Kind() << ":";
            if (Game::ElementBase* element = cell->Element)
                out << element->get_UnitId() << "/" << element->ColorId;
            else
                out << "-";
        }
        out << "\n";
    }
    out << "stages: " << level->Stages->Count() << "\n";
    for (int32_t i = 0; i < level->Stages->Count(); ++i)
    {
        // The corners print x first, while the heading puts rows first: the sample's 9 rows x 7
        // columns appear as a stage from (0, 0) to (7, 9).
        Game::LevelStage* stage = (*level->Stages)[i];
        out << "  stage " << i << ": from " << Vector(stage->From) << " to " << Vector(stage->To) << ", "
            << stage->Missions->Count() << " missions\n";
    }
    out << "missions: " << level->Missions->Count() << "\n";
    for (Game::MissionDefinition* mission : *level->Missions)
    {
        out << "  kind " << mission->get_Kind();
        // As gives null for a mission of another type, so the id appears only for an IdMission.
        if (auto* counted = Tarvik::As<Game::IdMission>(mission))
            out << " id " << counted->Id;
        out << " amount " << mission->Amount << (mission->Global ? " global" : " stage") << "\n";
    }
    out << "turns: " << level->Turns->Turns << ", offers [";
    // Missing offers print as an empty pair of brackets, like an array of length zero.
    if (Tarvik::Array<int32_t>* offers = level->Turns->OfferValues)
        for (int32_t i = 0; i < offers->Length(); ++i)
            out << (i > 0 ? ", " : "") << (*offers)[i];
    out << "]\n";
    out << "stars: " << level->Stars->One << " " << level->Stars->Two << " " << level->Stars->Three << "\n";
    return out.str();
}
