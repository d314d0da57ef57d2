/*
 * Run moves the lines of the log file into memory, empties the file, and then parses and prints
 * them one at a time. FileLogger supplies the path and wrote the records, so both classes must
 * agree on the record type and on one JSON record per line.
 */
#include "game/boot/profile/ErrorLogReplay.h"

#include "game/util/GameImage.h"

#include "Platform/Kits/Injection/InjectAttribute.h"
#include "Platform/Kits/Json/JsonSerializer.h"
#include "ScriptAPI/Core/Debug.h"

#include "Tarvik/File.h"
#include "Tarvik/Registration.h"

#include <cstdio>

namespace Game
{
namespace
{
// kTimeFormat, written out.
Tarvik::String* TimeText(Tarvik::DateTime time)
{
    char text[40];
    // Fields are padded with zeros, so month 3 is written as 03. A four-digit year gives 19
    // characters, well within the buffer, and snprintf would cut anything longer.
    std::snprintf(text, sizeof(text), "%04d-%02d-%02d %02d:%02d:%02d", time.Year(), time.Month(), time.Day(),
                  time.Hour(), time.Minute(), time.Second());
    return Tarvik::String::New(text);
}

FileLogRecord* ParseRecord(Tarvik::String* line)
{
    try
    {
        return Zorva::Kits::JsonConvert::DeserializeObject<FileLogRecord>(line);
    }
    catch (const Tarvik::ThrownException&)
    {
        // Malformed text, or values the record cannot take: either way the line is no record.
        return nullptr;
    }
}
} // namespace

void ErrorLogReplay::Run()
{
    // The logger must be set by now: the empty constructor leaves it null until Construct is
    // called.
    ReadAndClear(logger->filePath);
    ReplayErrors();
}

void ErrorLogReplay::ReadAndClear(Tarvik::String* path)
{
    if (!Tarvik::File::Exists(path))
        return;
    Tarvik::Array<Tarvik::String*>* read = Tarvik::File::ReadAllLines(path);
    // Lines are added to whatever the list already holds, and it is not emptied after the replay,
    // so a second Run would print the first lines again.
    for (int32_t i = 0; i < read->Length(); ++i)
        lines->Add((*read)[i]);
    // Emptied only after the read has succeeded, so a read that throws leaves the records in the
    // file. Because this comes before the replay, records are not printed again in the next run.
    Tarvik::File::WriteAllText(path, Tarvik::String::Empty());
}

void ErrorLogReplay::ReplayErrors()
{
    for (int32_t i = 0; i < lines->Count(); ++i)
    {
        FileLogRecord* record = ParseRecord((*lines)[i]);
        if (record == nullptr)
            continue;
        const char* typeName = nullptr;
        // The record holds its type as a number, hence the casts. Types other than these two are
        // skipped, even though FileLogger::Log can write them.
        if (record->LogType == static_cast<int32_t>(ZorvaEngine::LogType::Error))
            typeName = "Error";
        else if (record->LogType == static_cast<int32_t>(ZorvaEngine::LogType::Exception))
            typeName = "Exception";
        else
            continue;
        Print(Tarvik::String::New(typeName), TimeText(record->Time), record->Message);
    }
}

void ErrorLogReplay::Print(Tarvik::String* typeName, Tarvik::String* timeText, Tarvik::String* message)
{
    // The result reads "Previous run: Error at", then the time, the separator and the message. The
    // message may itself contain the separator, between the error text and its stack trace.
    Tarvik::String* text = Tarvik::String::Concat(Tarvik::String::New(kOpening), typeName);
    text = Tarvik::String::Concat(text, Tarvik::String::New(kMiddle));
    text = Tarvik::String::Concat(text, timeText);
    text = Tarvik::String::Concat(text, Tarvik::String::New(FileLogger::kSeparator));
    ZorvaEngine::Debug::Log(Tarvik::String::Concat(text, message));
}
} // namespace Game

TARVIK_REGISTER(Game::ErrorLogReplay, Game::kGameImage, "Game", "ErrorLogReplay")
{
    using Game::ErrorLogReplay;
    r.Constructor<>();
    r.Constructor<Game::FileLogger*>();
    // The attribute marks Construct as the method through which the container supplies the logger
    // after using the empty constructor.
    r.Method("Construct", &ErrorLogReplay::Construct).Attribute<Zorva::Kits::InjectAttribute>();
    r.Field("logger", &ErrorLogReplay::logger);
    r.Field("lines", &ErrorLogReplay::lines);
    r.Method("Run", &ErrorLogReplay::Run);
    r.Method("ReadAndClear", &ErrorLogReplay::ReadAndClear);
    r.Method("ReplayErrors", &ErrorLogReplay::ReplayErrors);
    r.Method("Print", &ErrorLogReplay::Print);
}
