#pragma once
// The script side of three plain functions of the shell: the system share sheet (`NativeShare` builds the
// request), the application's page in the system settings (`AppSettingsLink`) and ZIP archives
// (`ZipArchiveBridge`, used by the content cache). Texts are handed over as UTF-8 copies that live for the
// call; nothing but the settings address comes back. Main thread only.

#include "Tarvik/Array.h"
#include "Tarvik/ClassOf.h"
#include "Tarvik/List.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

namespace Game
{
class NativeShare final : public Tarvik::Object
{
    TARVIK_CLASS(NativeShare, Tarvik::Object)

public:
    NativeShare();

    // Each setter keeps the previous value for null and answers this.
    NativeShare* SetSubject(Tarvik::String* value);
    NativeShare* SetText(Tarvik::String* value);
    NativeShare* SetTitle(Tarvik::String* value);
    // Ignored for a null or empty package; the component is kept when not null. Not used on this platform.
    NativeShare* SetTarget(Tarvik::String* package, Tarvik::String* component);
    // A missing file is refused with a logged error.
    NativeShare* AddFile(Tarvik::String* path, Tarvik::String* type);
    // Opens the share sheet; a share with no file, subject or text is refused with a warning.
    void Share();
    static bool TargetExists(Tarvik::String*, Tarvik::String*) { return true; }
    static bool FindTarget(Tarvik::String*& package, Tarvik::String*& component)
    {
        package = nullptr;
        component = nullptr;
        return false;
    }

    Tarvik::String* subject = nullptr;
    Tarvik::String* text = nullptr;
    Tarvik::String* title = nullptr;
    Tarvik::String* targetPackage = nullptr;
    Tarvik::String* targetClass = nullptr;
    Tarvik::List<Tarvik::String*>* files = nullptr;
    Tarvik::List<Tarvik::String*>* fileTypes = nullptr;
};

class AppSettingsLink final : public Tarvik::Object
{
    TARVIK_CLASS(AppSettingsLink, Tarvik::Object)

public:
    static Tarvik::String* GetUrl();
    static void Open();
};

class ZipArchiveBridge final : public Tarvik::Object
{
    TARVIK_CLASS(ZipArchiveBridge, Tarvik::Object)

public:
    // Every entry into the folder, replacing files; entries that would leave it are not written.
    static void Unzip(Tarvik::String* archivePath, Tarvik::String* folderPath);
    // Each file under its last path component; NullReferenceException for no array.
    static void Zip(Tarvik::String* archivePath, Tarvik::Array<Tarvik::String*>* files);
};
} // namespace Game
