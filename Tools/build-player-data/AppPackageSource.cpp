/*
 * Turns a text list of packages into files laid out for the player, then writes a manifest that
 * carries their hashes. WriteAppPackage handles one line at a time: it validates the fields, works
 * out the target path, and lets the package's kind decide between zipping a folder, copying a file
 * and building an asset bundle from objects made for the purpose. The hash of each finished file
 * goes into a map keyed by kind, chapter, version and name. The manifest comes last, because
 * WriteManifestWithHashes looks its packages up in that map, and the first bad line or failed
 * write ends the run before it.
 */
#include "Tools/build-player-data/AppPackageSource.h"

#include "Modules/AssetBundle/Public/AssetBundle.h"
#include "PlatformDependent/iPhonePlayer/ZipArchive.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageFormat.h"
#include "Tools/DataWriters/AssetBundleWriter.h"
#include "Tools/DataWriters/ObjectFileWriter.h"
#include "Tools/build-player-data/GameSettingsSource.h"
#include "Tools/build-player-data/MapPrefabsSource.h"
#include "game/boot/content/ContentNames.h"
#include "game/boot/content/ContentUrls.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/stat.h>
#include <tuple>
#include <xxhash.h>

namespace
{
using Numbered = std::vector<std::pair<int64_t, Object*>>;

// A source path below the content folder: relative, never climbing out.
bool IsInsideSource(const std::string& path)
{
    // Backslashes are refused outright, so '/' is the sole separator the loop below has to split
    // on.
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string::npos)
        return false;
    std::istringstream parts(path);
    // An empty part means a doubled slash: "maps//a.txt" is refused, as is "maps/../a.txt", while
    // "maps/a.txt" passes. A single slash at the end passes too, since getline yields no empty
    // last part.
    for (std::string part; std::getline(parts, part, '/');)
        if (part.empty() || part == "..")
            return false;
    return true;
}

// The name becomes part of the bundle's inner file name and the asset's name, so separators and
// dots are kept out: "intro" passes, "intro.v2" does not.
bool IsPlainName(const std::string& name)
{
    return !name.empty() && name.find_first_of("/\\.") == std::string::npos;
}

// A null result marks a kind that cannot be packaged, such as 4 or the -1 of an unread field;
// WriteAppPackage uses it as its test for a valid kind.
const char* Extension(int kind)
{
    switch (kind)
    {
    case 0:
        return Game::ContentNames::kArchiveExtension;
    case 7:
        return Game::ContentNames::kDataExtension;
    case 1:
    case 2:
    case 3:
    case 5:
    case 6:
    case 8:
        return Game::ContentNames::kBundleExtension;
    default:
        return nullptr;
    }
}

// The regular files directly inside the folder, by name.
std::vector<std::string> FilesOf(const std::string& folder)
{
    std::vector<std::string> files;
    if (DIR* dir = opendir(folder.c_str()))
    {
        while (dirent* entry = readdir(dir))
        {
            struct stat st;
            const std::string path = folder + "/" + entry->d_name;
            // stat follows links, so a link to a regular file counts. Subfolders are dropped here,
            // and so are the "." and ".." entries.
            if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
                files.push_back(path);
        }
        closedir(dir);
    }
    // readdir promises no order; sorting makes the files go into an archive in the same order on
    // each run.
    std::sort(files.begin(), files.end());
    return files;
}

// A bundle (local identifier 1) whose container names the asset (2) and its parts after it.
bool WriteBundle(const std::string& path, const std::string& name, const Numbered& objects,
                 const std::vector<ObjectFileReference>& files)
{
    // `objects` must not be empty and must start with the asset itself, since front() is taken for
    // the container entry. Identifier 1 belongs to the bundle, so callers number theirs from 2.
    AssetBundle* bundle = CreateObjectFromCode<AssetBundle>();
    bundle->m_AssetBundleName = name.c_str();
    Numbered numbered = {{1, bundle}};
    for (const auto& entry : objects)
    {
        bundle->m_PreloadTable.push_back(PPtr<Object>(entry.second));
        numbered.push_back(entry);
    }
    AssetInfo info;
    // The container's one entry covers the whole preload table, so loading the asset brings in all
    // its parts.
    info.preloadSize = static_cast<int32_t>(objects.size());
    info.asset = PPtr<Object>(objects.front().second);
    bundle->m_Container.emplace(name.c_str(), info);
    const std::vector<uint8_t> bytes = ObjectFileWriter(numbered, files).Write();
    // The bundle object was needed just for serializing and goes away here; the listed objects
    // remain the caller's to destroy.
    DeleteObjectAndUnregister(bundle);
    uint32_t crc = 0;
    return WriteBundleArchive(path, {BundleNode{"CAB-" + name, bytes, kArchiveNodeSerializedFile}}, kCompressionKindLz4,
                              crc);
}

bool WritePrefabBundle(const std::string& path, const std::string& name)
{
    // The prefab is an empty game object with its transform, which is enough for a package that
    // needs to be loadable under its name. It refers to no other file, hence the empty reference
    // list.
    GameObject& prefab = CreateGameObject(name.c_str(), "Transform", nullptr);
    const bool written = WriteBundle(path, name, {{2, &prefab}, {3, prefab.QueryComponent<Transform>()}}, {});
    DestroyObjectHighLevel(&prefab);
    return written;
}

// A chapter's comic, named as the file, with the pages it is made of; its script fields name the listed scripts.
bool WriteComicsBundle(const std::string& path, const std::string& name, int32_t chapter, const Numbered& scripts,
                       const std::string& scriptsFile, std::string& error)
{
    std::vector<Object*> objects, owners;
    bool written = MakeChapterComicsObjects(scripts, chapter, objects, owners, error);
    if (written)
    {
        // The first object is the one WriteBundle publishes as the asset, so it is the one that
        // takes the package's name.
        objects.front()->SetName(name.c_str());
        Numbered numbered;
        // The size is read before the entry is added, so the identifiers run 2, 3, 4 and so on,
        // leaving 1 to the bundle.
        for (Object* object : objects)
            numbered.emplace_back(int64_t(numbered.size()) + 2, object);
        written = WriteBundle(path, name, numbered, {{scriptsFile, scripts}});
    }
    // Runs whether or not the objects could be made or written, so owners from a half-finished
    // build are destroyed as well. It has to come after WriteBundle, which still reads them.
    for (Object* owner : owners)
        DestroyObjectHighLevel(owner);
    return written;
}

// A package as the shipped manifest names it: kind, chapter (-1 for the shared kinds), version and file name.
using PackageKey = std::tuple<int, int, int32_t, std::string>;

// The hash of a written package file's bytes, as 16 hex digits; empty when it cannot be read.
std::string HashOfFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    char text[17];
    // Padded with zeros to a fixed 16 digits, which with the terminator fills the 17 characters
    // exactly.
    std::snprintf(text, sizeof(text), "%016llx", static_cast<unsigned long long>(XXH64(bytes.data(), bytes.size(), 0)));
    return text;
}

// The shipped manifest with the hash of every package written for it, so that the player can tell its own
// copy of a package from an installed one of the same version built from other data. The source's text stays
// as it is but for a "hash" member at the end of each package object (a flat object, named by its name, kind
// and version).
bool WriteManifestWithHashes(const std::string& from, const std::string& to,
                             const std::map<PackageKey, std::string>& hashes, std::string& error)
{
    std::ifstream in(from, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    rapidjson::Document whole;
    // This parse just proves that the text is a JSON object. The changes are made on the raw text,
    // which keeps its spacing and member order.
    whole.Parse(text.c_str(), text.size());
    if (!in || whole.HasParseError() || !whole.IsObject())
    {
        error = "cannot read the manifest " + from;
        return false;
    }
    std::string stamped;
    size_t copied = 0;
    // The search starts at 1 to step past the manifest's own opening brace, and each further brace
    // may open a package.
    for (size_t open = text.find('{', 1); open != std::string::npos; open = text.find('{', open + 1))
    {
        // If the next brace opens another object, this one is not flat and is passed over; the
        // inner one gets its turn in the next round.
        const size_t close = text.find_first_of("{}", open + 1);
        if (close == std::string::npos || text[close] != '}')
            continue;
        rapidjson::Document package;
        package.Parse(text.c_str() + open, close + 1 - open);
        // Objects that do not look like a package are left alone, and so is one that already has a
        // hash.
        if (package.HasParseError() || !package.IsObject() || !package.HasMember("name") ||
            !package["name"].IsString() || !package.HasMember("kind") || !package["kind"].IsInt() ||
            !package.HasMember("version") || !package["version"].IsInt() || package.HasMember("hash"))
            continue;
        const int kind = package["kind"].GetInt();
        const bool shared = kind == 5 || kind == 7 || kind == 8;
        // Must follow the same rule as the key stored by WriteAppPackage: -1 for the shared kinds,
        // otherwise the chapter's number. If the two differed, the lookup would miss and the
        // package would stay without a hash.
        const int chapter =
            shared || !package.HasMember("chapter") || !package["chapter"].IsInt() ? -1 : package["chapter"].GetInt();
        const auto found =
            hashes.find(PackageKey{kind, chapter, package["version"].GetInt(), package["name"].GetString()});
        if (found == hashes.end())
            continue;
        // Copies up to but not including the closing brace, then adds the member: {"name": "a",
        // "kind": 7, "version": 3} ends in "version": 3, "hash": "..."}. The brace itself opens
        // the next piece, because `copied` stops on it.
        stamped += text.substr(copied, close - copied) + ", \"hash\": \"" + found->second + "\"";
        copied = close;
    }
    stamped += text.substr(copied);
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    out << stamped;
    if (!out)
    {
        error = "cannot write " + to;
        return false;
    }
    return true;
}

bool WriteArchive(const std::string& path, const std::string& folder)
{
    const std::vector<std::string> files = FilesOf(folder);
    if (files.empty())
        return false;
    // The files are all handed over first and then written as one archive. That call's outcome is
    // judged by the file it leaves, which has to exist and hold at least one byte.
    for (const std::string& file : files)
        ZipAddFile(file.c_str());
    ZipPendingFiles(path.c_str());
    struct stat st;
    return stat(path.c_str(), &st) == 0 && st.st_size > 0;
}
} // namespace

// An empty source also gives false, because inserting a stream buffer that yields no characters
// sets the stream's failbit.
bool CopyFileBytes(const std::string& from, const std::string& to)
{
    std::ifstream in(from, std::ios::binary);
    if (!in)
        return false;
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    out << in.rdbuf();
    return static_cast<bool>(out);
}

bool WriteAppPackage(const std::string& gameContent, const std::string& outputFolder, const Numbered& scripts,
                     const std::string& scriptsFile, std::string& error)
{
    const std::string listPath = gameContent + "/app-package/packages.txt";
    std::ifstream list(listPath);
    if (!list)
    {
        error = "cannot read " + listPath;
        return false;
    }
    // The results are ignored on purpose of reuse: a folder that already exists is fine, and one
    // that cannot be made shows up when a file in it fails to be written.
    mkdir(outputFolder.c_str(), 0755);
    mkdir((outputFolder + "/" + Game::ContentNames::kChaptersFolder).c_str(), 0755);
    std::map<PackageKey, std::string> hashes;
    for (std::string line; std::getline(list, line);)
    {
        // Skips blank lines and those whose first visible character is '#'. Counting '\r' as blank
        // covers empty lines with Windows line ends.
        const size_t start = line.find_first_not_of(" \t\r");
        if (start == std::string::npos || line[start] == '#')
            continue;
        std::istringstream fields(line);
        int kind = -1;
        int32_t version = -1;
        std::string chapter, name, source, className, extra;
        // The fields are kind, chapter, version, name and source. The chapter is read as text
        // because the shared kinds write "-" there.
        const bool parsed = static_cast<bool>(fields >> kind >> chapter >> version >> name >> source) && version >= 0;
        // Both may be absent and then stay empty. Anything landing in `extra` is a surplus field
        // and makes the line invalid.
        fields >> className >> extra;
        const char* extension = Extension(kind);
        const bool shared = kind == 5 || kind == 7 || kind == 8;
        const bool chapterOk = shared ? chapter == "-" : chapter.find_first_not_of("0123456789") == std::string::npos;
        const bool needsClass = kind == 1 || kind == 3 || kind == 5;
        // Kinds 0, 1, 3, 5 and 7 are built from a source below the content folder; kinds 2, 6 and
        // 8 have none and must write "-" in its place.
        const bool needsSource = needsClass || kind == 0 || kind == 7;
        // The class test is true in both wrong cases: a kind that needs a class has none, or one
        // that needs none names one. A kind 7 line with a class is refused just like a kind 5 line
        // without.
        if (!parsed || extension == nullptr || !chapterOk || chapter.empty() || !IsPlainName(name) || !extra.empty() ||
            needsClass == className.empty() || (needsSource ? !IsInsideSource(source) : source != "-"))
        {
            error = "bad package line \"" + line + "\"";
            return false;
        }
        // Where the content source looks for it: the same place below the package folder as on the server.
        const std::string path = outputFolder + "/" +
                                 Game::ContentUrls::RelativePackagePath(shared ? -1 : std::stoi(chapter),
                                                                        static_cast<Game::ContentKind>(kind), version);
        // Makes the missing folders from the top down, as mkdir creates one level at a time. For
        // "out/a/b/file" these are "out/a" and "out/a/b"; the search begins after "out/", which
        // exists by now.
        for (size_t slash = path.find('/', outputFolder.size() + 1); slash != std::string::npos;
             slash = path.find('/', slash + 1))
            mkdir(path.substr(0, slash).c_str(), 0755);
        // Nothing but the output folder and its slash means that the relative path came back
        // empty.
        if (path.size() == outputFolder.size() + 1)
        {
            error = "no package address for line \"" + line + "\"";
            return false;
        }
        const std::string sourcePath = gameContent + "/" + source;
        bool written = false;
        if (kind == 0)
            written = WriteArchive(path, sourcePath);
        else if (kind == 7)
            written = CopyFileBytes(sourcePath, path);
        else if (kind == 6)
        {
            // Returns directly so that the message set while making the comic is not replaced by
            // the general one below.
            if (!(written = WriteComicsBundle(path, name, std::stoi(chapter), scripts, scriptsFile, error)))
                return false;
        }
        else if (!needsClass)
            written = WritePrefabBundle(path, name);
        else if (Object* asset = MakeGameSettingsAsset(scripts, className, sourcePath, error))
        {
            // Like the comic, the asset takes the package's name, not its source's. It is
            // destroyed once the bundle has been written from it.
            asset->SetName(name.c_str());
            written = WriteBundle(path, name, {{2, asset}}, {{scriptsFile, scripts}});
            DestroyObjectHighLevel(asset);
        }
        else
            return false;
        // Hashing the file as it lies on disk also proves that it can be read back, so an empty
        // hash covers both a failed write and an unreadable result.
        const std::string hash = written ? HashOfFile(path) : std::string();
        if (hash.empty())
        {
            error = "cannot write " + path + " from line \"" + line + "\"";
            return false;
        }
        // A later line with the same kind, chapter, version and name replaces the earlier hash, in
        // step with the file, which was written to the same path.
        hashes[PackageKey{kind, shared ? -1 : std::stoi(chapter), version, name}] = hash;
    }
    return WriteManifestWithHashes(
        gameContent + "/app-package/manifest.json",
        outputFolder + "/" + Game::ContentNames::kManifestName + Game::ContentNames::kDataExtension, hashes, error);
}
