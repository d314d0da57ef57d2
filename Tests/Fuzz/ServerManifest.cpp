// Fuzzes a content manifest as it comes from the content server: the bytes after the first are the answer's
// text, read into the manifest record by the JSON serializer for script objects, and the first byte is the
// player's test group whose override is then applied. Script exceptions are the loader's to catch and log;
// anything else (a crash, a sanitizer report) is a fault.

#include <cstddef>
#include <cstdint>
#include <string>

#include "Platform/Kits/Json/JsonSerializer.h"
#include "Runtime/Misc/EndOfFrameCallbacks.h"
#include "Runtime/ScriptingBackend/ScriptingApiInternalCalls.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Support/ScriptFieldsBringUp.h"
#include "game/boot/content/ContentRecords.h"
#include "game/boot/content/ManifestOverrides.h"
#include "game/util/GameImage.h"

#include "Tarvik/Exception.h"
#include "Tarvik/String.h"

namespace
{
bool QuietManifestLog(LogType, const char*, va_list)
{
    return false;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    BringUpScriptFields("Server Manifest Fuzz Domain", Game::kGameImage);
    RegisterAllInternalCalls();
    SetConsoleLogCallback(&QuietManifestLog);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    try
    {
        const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
        auto* manifest = Zorva::Kits::JsonConvert::DeserializeObject<Game::ContentManifest>(Tarvik::String::New(text));
        if (manifest != nullptr)
            Game::ManifestOverrides::Apply(manifest, static_cast<Game::TestGroup>(data[0]));
    }
    catch (const Tarvik::ThrownException&)
    {
    }
    TriggerEndOfFrameCallbacks();
    return 0;
}
