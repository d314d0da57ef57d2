/*
 * Passes script texts to plain C functions of the platform as UTF-8. The pointers handed over
 * belong to local std::string copies, which must outlive the call. NativeShare collects its
 * request through chained calls before Share sends it, while the other two classes keep no state
 * of their own.
 */
#include "game/boot/content/NativeWrappers.h"

#include "game/util/GameImage.h"

#include "Classes/ShareSheet.h"
#include "PlatformDependent/iPhonePlayer/SettingsLink.h"
#include "PlatformDependent/iPhonePlayer/ZipArchive.h"
#include "ScriptAPI/Core/Debug.h"

#include "Tarvik/Exception.h"
#include "Tarvik/File.h"
#include "Tarvik/Registration.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace Game
{
namespace
{
std::string Utf8(Tarvik::String* text)
{
    // Null becomes empty text, so callers that must tell the two apart test the original pointer,
    // as Unzip does.
    return text != nullptr ? text->ToUtf8() : std::string();
}

bool IsEmpty(Tarvik::String* text)
{
    return text == nullptr || text->Length() == 0;
}
} // namespace

NativeShare::NativeShare()
    : subject(Tarvik::String::Empty()), text(Tarvik::String::Empty()), title(Tarvik::String::Empty()),
      targetPackage(Tarvik::String::Empty()), targetClass(Tarvik::String::Empty()),
      files(Tarvik::New<Tarvik::List<Tarvik::String*>>()), fileTypes(Tarvik::New<Tarvik::List<Tarvik::String*>>())
{
}

NativeShare* NativeShare::SetSubject(Tarvik::String* value)
{
    // Only null is ignored; an empty text does replace the earlier value.
    if (value != nullptr)
        subject = value;
    return this;
}

NativeShare* NativeShare::SetText(Tarvik::String* value)
{
    if (value != nullptr)
        text = value;
    return this;
}

NativeShare* NativeShare::SetTitle(Tarvik::String* value)
{
    if (value != nullptr)
        title = value;
    return this;
}

NativeShare* NativeShare::SetTarget(Tarvik::String* package, Tarvik::String* component)
{
    // Without a package the component is dropped too, even when it is given.
    if (IsEmpty(package))
        return this;
    targetPackage = package;
    if (component != nullptr)
        targetClass = component;
    return this;
}

NativeShare* NativeShare::AddFile(Tarvik::String* path, Tarvik::String* type)
{
    // The file is looked up when it is added, and Share does not check again.
    if (IsEmpty(path) || !Tarvik::File::Exists(path))
    {
        ZorvaEngine::Debug::LogError(Tarvik::String::New("Share: no file at " + Utf8(path)));
        return this;
    }
    // Both lists grow together, so one index gives a path and its type; a null type is stored as
    // empty text to keep them aligned.
    files->Add(path);
    fileTypes->Add(type != nullptr ? type : Tarvik::String::Empty());
    return this;
}

void NativeShare::Share()
{
    // Title and target do not count as content: a request holding only those is refused.
    if (files->Count() == 0 && IsEmpty(subject) && IsEmpty(text))
    {
        ZorvaEngine::Debug::LogWarning(Tarvik::String::New("Share: nothing to share"));
        return;
    }
    std::vector<std::string> copies;
    for (int32_t i = 0; i < files->Count(); ++i)
        copies.push_back(Utf8((*files)[i]));
    // Pointers are taken only once all copies are in place, since a growing vector moves its
    // strings and would leave earlier c_str pointers dangling.
    std::vector<const char*> paths;
    for (const std::string& copy : copies)
        paths.push_back(copy.c_str());
    // The array ends with a null that the count leaves out: two files give three pointers and a
    // count of 2.
    paths.push_back(nullptr);
    const std::string subjectCopy = Utf8(subject);
    const std::string textCopy = Utf8(text);
    _ShowShareSheet(paths.data(), static_cast<int32_t>(copies.size()), subjectCopy.c_str(), textCopy.c_str());
}

Tarvik::String* AppSettingsLink::GetUrl()
{
    char* url = GetOpenSettingsUrl();
    Tarvik::String* text = Tarvik::String::New(url != nullptr ? url : "");
    // Released only after the text has been made from it. free accepts null, so a missing address
    // needs no branch and gives an empty text.
    std::free(url);
    return text;
}

void AppSettingsLink::Open()
{
    OpenSettings();
}

void ZipArchiveBridge::Unzip(Tarvik::String* archivePath, Tarvik::String* folderPath)
{
    const std::string archive = Utf8(archivePath);
    const std::string folder = Utf8(folderPath);
    // A null argument is passed on as null rather than as the empty text Utf8 makes of it.
    UnzipToFolder(archivePath != nullptr ? archive.c_str() : nullptr, folderPath != nullptr ? folder.c_str() : nullptr);
}

void ZipArchiveBridge::Zip(Tarvik::String* archivePath, Tarvik::Array<Tarvik::String*>* files)
{
    // Checked before the first file is added, so a missing array leaves nothing pending.
    if (files == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    for (int32_t i = 0; i < files->Length(); ++i)
    {
        const std::string path = Utf8((*files)[i]);
        ZipAddFile(path.c_str());
    }
    // The archive is named only in the closing call, so all files must have been added before it.
    // An empty array still reaches that call.
    const std::string archive = Utf8(archivePath);
    ZipPendingFiles(archive.c_str());
}
} // namespace Game

TARVIK_REGISTER(Game::NativeShare, Game::kGameImage, "Game", "NativeShare")
{
    r.Method("SetSubject", &Game::NativeShare::SetSubject);
    r.Method("SetText", &Game::NativeShare::SetText);
    r.Method("SetTitle", &Game::NativeShare::SetTitle);
    r.Method("SetTarget", &Game::NativeShare::SetTarget);
    r.Method("AddFile", &Game::NativeShare::AddFile);
    r.Method("Share", &Game::NativeShare::Share);
    r.Method("TargetExists", &Game::NativeShare::TargetExists);
}
TARVIK_REGISTER(Game::AppSettingsLink, Game::kGameImage, "Game", "AppSettingsLink")
{
    r.Method("GetUrl", &Game::AppSettingsLink::GetUrl);
    r.Method("Open", &Game::AppSettingsLink::Open);
}
TARVIK_REGISTER(Game::ZipArchiveBridge, Game::kGameImage, "Game", "ZipArchiveBridge")
{
    r.Method("Unzip", &Game::ZipArchiveBridge::Unzip);
    r.Method("Zip", &Game::ZipArchiveBridge::Zip);
}
