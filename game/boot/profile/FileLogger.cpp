/*
 * Log entries reach the file by two routes: HandleLog receives what the engine logs, and Log or
 * LogException are called directly. Both end in Log, which applies the type filter, wraps the text
 * in a timed record and appends it as one line of JSON. Open prepares all of this for either
 * constructor, and ErrorLogReplay later reads the same file through filePath.
 */
#include "game/boot/profile/FileLogger.h"

#include "game/meta/GameTime.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Json/JsonSerializer.h"

#include "Tarvik/File.h"
#include "Tarvik/Path.h"
#include "Tarvik/Registration.h"

namespace Game
{
using ZorvaEngine::LogType;

void LogFileWriter::AppendLine(Tarvik::String* text)
{
    // The line break ends each record, so a reader can split the file by lines. Breaks inside a
    // message do not disturb this, because JSON writes them as escapes.
    Tarvik::File::AppendAllText(path, Tarvik::String::Concat(text, Tarvik::String::New("\n")));
}

void LogFileWriter::Clear()
{
    // The file is emptied, not deleted, so it still exists afterwards.
    Tarvik::File::WriteAllText(path, Tarvik::String::Empty());
}

void LogListener::Subscribe()
{
    ZorvaEngine::Application::add_logReceived(
        ZorvaEngine::Application::LogCallback::Create<ZorvaEngine::Application::LogCallback>(this,
                                                                                             &LogListener::HandleLog));
}

FileLogger::FileLogger()
{
    Open(ZorvaEngine::Application::get_persistentDataPath());
}

FileLogger::FileLogger(Tarvik::String* folder)
{
    Open(folder);
}

void FileLogger::Open(Tarvik::String* folder)
{
    Tarvik::String* path = Tarvik::Path::Combine(folder, Tarvik::String::New(kFileName));
    logEnabled = true;
    // The starting filter is Log, so direct calls with plain entries are written as well.
    filterLogType = LogType::Log;
    Subscribe();
    writer = Tarvik::New<LogFileWriter>(path);
    filePath = path;
}

// Exceptions pass whenever logging is on, whatever the filter. A filter of Exception refuses all
// the rest; otherwise a type passes when its number is not above the filter's. With the filter at
// Error, for example, Error passes because the two are equal.
bool FileLogger::IsLogTypeAllowed(LogType type) const
{
    if (!logEnabled)
        return false;
    if (type == LogType::Exception)
        return true;
    if (filterLogType == LogType::Exception)
        return false;
    return static_cast<int32_t>(type) <= static_cast<int32_t>(filterLogType);
}

void FileLogger::Log(Tarvik::String* message, LogType type)
{
    // Tested first, so a refused entry costs neither a record nor a file access.
    if (!IsLogTypeAllowed(type))
        return;
    auto* record = Tarvik::New<FileLogRecord>(static_cast<int32_t>(type), TimeSource::Get().LocalNow(), message);
    writer->AppendLine(Zorva::Kits::JsonConvert::SerializeObject(record));
}

void FileLogger::LogException(Tarvik::Exception* exception)
{
    // Message, separator and stack trace are joined in the same layout as in HandleLog, so
    // replayed entries look alike whichever route they took.
    Tarvik::String* text = Tarvik::String::Concat(exception->GetMessage(), Tarvik::String::New(kSeparator));
    Log(Tarvik::String::Concat(text, exception->GetStackTrace()), LogType::Exception);
}

void FileLogger::HandleLog(Tarvik::String* condition, Tarvik::String* stackTrace, LogType type)
{
    // This is narrower than the filter: engine warnings and plain entries are dropped even when
    // filterLogType would allow them. The replay depends on it, since it prints old errors as
    // plain entries that must not return to the file.
    if (type != LogType::Error && type != LogType::Exception)
        return;
    Tarvik::String* text = Tarvik::String::Concat(condition, Tarvik::String::New(kSeparator));
    Log(Tarvik::String::Concat(text, stackTrace), type);
}
} // namespace Game

TARVIK_REGISTER(Game::FileLogRecord, Game::kGameImage, "Game", "FileLogRecord")
{
    using Game::FileLogRecord;
    // ErrorLogReplay reads this type back from lines an earlier run wrote, so a changed field can
    // make those lines unreadable.
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("LogType", &FileLogRecord::LogType);
    r.Field("Time", &FileLogRecord::Time);
    r.Field("Message", &FileLogRecord::Message);
}

TARVIK_REGISTER(Game::LogFileWriter, Game::kGameImage, "Game", "LogFileWriter")
{
    using Game::LogFileWriter;
    r.Field("path", &LogFileWriter::path);
    r.Method("AppendLine", &LogFileWriter::AppendLine);
    r.Method("Clear", &LogFileWriter::Clear);
}

TARVIK_REGISTER(Game::LogListener, Game::kGameImage, "Game", "LogListener")
{
    r.Method("HandleLog", &Game::LogListener::HandleLog);
}

TARVIK_REGISTER(Game::FileLogger, Game::kGameImage, "Game", "FileLogger")
{
    using Game::FileLogger;
    r.Field("logEnabled", &FileLogger::logEnabled);
    r.Field("filterLogType", &FileLogger::filterLogType);
    r.Field("filePath", &FileLogger::filePath);
    r.Field("writer", &FileLogger::writer);
    r.Method("IsLogTypeAllowed", &FileLogger::IsLogTypeAllowed);
    r.Method("Log", &FileLogger::Log);
    r.Method("LogException", &FileLogger::LogException);
    r.Method("HandleLog", &FileLogger::HandleLog);
}
