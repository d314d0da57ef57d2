// Fuzzes the error log that the previous run left under the persistent data path, the way a start takes it:
// the logger made once per process hears the engine's log, the replay reads and empties the file and writes
// its errors to the debug log; then an error of this run is logged and a second start replays it. The file
// must be empty after every replay, and the record this run wrote must come back.

#include "Runtime/Misc/EndOfFrameCallbacks.h"
#include "Runtime/ScriptingBackend/ScriptingApiInternalCalls.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/VirtualFileSystem/HostFolders.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/ILogHandler.h"
#include "ScriptAPI/Core/Logger.h"
#include "Tests/Fuzz/FuzzCorpus.h"
#include "Tools/DataWriters/ScriptFieldsBringUp.h"
#include "game/boot/profile/ErrorLogReplay.h"
#include "game/boot/profile/FileLogger.h"
#include "game/util/GameImage.h"

#include "Tarvik/Exception.h"
#include "Tarvik/File.h"
#include "Tarvik/Registration.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{
std::string s_Folder;
std::string s_LogPath;
Game::FileLogger* s_Logger = nullptr;
int s_Replayed = 0;
bool s_SawMarker = false;

bool Quiet(LogType, const char*, va_list)
{
    return false;
}

// Counts the replay's debug-log entries instead of printing them.
class CountingLogHandler final : public Tarvik::Object, public ZorvaEngine::ILogHandler
{
    TARVIK_CLASS(CountingLogHandler, Tarvik::Object)

public:
    void LogFormat(ZorvaEngine::LogType, ZorvaEngine::Object*, Tarvik::String*,
                   Tarvik::Array<Tarvik::Object*>* args) override
    {
        ++s_Replayed;
        if (args != nullptr && args->Length() > 0 && (*args)[0] != nullptr &&
            (*args)[0]->ToString()->ToUtf8().find("fuzz marker") != std::string::npos)
            s_SawMarker = true;
    }
    void LogException(Tarvik::Exception*, ZorvaEngine::Object*) override {}
};

void CheckEmpty()
{
    if (!Tarvik::File::ReadAllBytesUtf8(s_LogPath).empty())
        __builtin_trap();
}

// Error logs as this run's logger writes them: one error, then an exception with its stack and an error whose
// text holds quotes, a backslash, a tab, a line break and many-byte characters. The file is emptied after.
void WriteSeeds(const std::string& folder)
{
    using ZorvaEngine::Application;
    using ZorvaEngine::LogType;
    Application::CallLogCallback(Tarvik::String::New("Board.Swap found no piece"), Tarvik::String::New(""),
                                 LogType::Error, true);
    fuzzcorpus::WriteSeed(folder, "one-error.log", Tarvik::File::ReadAllBytesUtf8(s_LogPath));
    Application::CallLogCallback(Tarvik::String::New("NullReferenceException: Object reference not set"),
                                 Tarvik::String::New("at Board.Swap ()\nat Board.Update ()"), LogType::Exception, true);
    Application::CallLogCallback(Tarvik::String::New("\"quoted\" back\\slash\ttab\nnext line \u00e9 \u2713"),
                                 Tarvik::String::New("at Check ()"), LogType::Error, true);
    fuzzcorpus::WriteSeed(folder, "three-records.log", Tarvik::File::ReadAllBytesUtf8(s_LogPath));
    Tarvik::File::WriteUtf8(s_LogPath, "", false);
}
} // namespace

TARVIK_REGISTER(CountingLogHandler, Game::kGameImage, "FuzzSupport", "CountingLogHandler") {}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    BringUpScriptFields("Error Log Fuzz Domain", Game::kGameImage);
    RegisterAllInternalCalls();
    SetConsoleLogCallback(&Quiet);
    s_Folder = std::filesystem::temp_directory_path().string() + "/zorva-fuzz-error-log-" + std::to_string(getpid());
    std::filesystem::create_directories(s_Folder);
    CreateVirtualFileSystem();
    HostFolders folders;
    folders.documents = s_Folder.c_str();
    SetHostFolders(folders);
    // The class's own start-up makes the default logger first, so the counting one is not replaced later.
    ZorvaEngine::Debug::get_logger();
    ZorvaEngine::Debug::s_Logger = Tarvik::New<ZorvaEngine::Logger>(Tarvik::New<CountingLogHandler>());
    s_Logger = Tarvik::New<Game::FileLogger>();
    s_LogPath = s_Logger->filePath->ToUtf8();
    if (s_LogPath != s_Folder + "/errors.log")
        __builtin_trap();
    fuzzcorpus::SeedIfEmpty(*argc, *argv, &WriteSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Tarvik::File::WriteUtf8(s_LogPath, std::string(reinterpret_cast<const char*>(data), size), false);
    // Only the replay's own answers may come out; a torn line must not stop it.
    Tarvik::New<Game::ErrorLogReplay>(s_Logger)->Run();
    CheckEmpty();

    ZorvaEngine::Application::CallLogCallback(Tarvik::String::New("fuzz marker"), Tarvik::String::New("at Fuzz()"),
                                              ZorvaEngine::LogType::Error, true);
    s_Replayed = 0;
    s_SawMarker = false;
    Tarvik::New<Game::ErrorLogReplay>(s_Logger)->Run();
    CheckEmpty();
    if (s_Replayed != 1 || !s_SawMarker)
        __builtin_trap();
    TriggerEndOfFrameCallbacks();
    return 0;
}
