#pragma once
// The start-up step that hands the previous run's logged errors to this run: the log file is read and
// emptied, then each error or exception in it is written once more to the debug log (as a plain entry, so
// it is never written back into the file).

#include "game/boot/profile/FileLogger.h"

#include "Tarvik/List.h"

namespace Game
{
class ErrorLogReplay final : public Tarvik::Object
{
    TARVIK_CLASS(ErrorLogReplay, Tarvik::Object)

public:
    static constexpr const char* kOpening = "Previous run: ";
    static constexpr const char* kMiddle = " at ";
    // Of the record's time.
    static constexpr const char* kTimeFormat = "yyyy-MM-dd HH:mm:ss";

    // The container's way: made empty, then Construct.
    ErrorLogReplay() : lines(Tarvik::New<Tarvik::List<Tarvik::String*>>()) {}
    explicit ErrorLogReplay(FileLogger* logger) : logger(logger), lines(Tarvik::New<Tarvik::List<Tarvik::String*>>()) {}
    void Construct(FileLogger* fileLogger) { logger = fileLogger; }

    void Run();
    // A missing file does nothing.
    void ReadAndClear(Tarvik::String* path);
    // A line that is no record is skipped: one torn or foreign line must not cost the records after it, nor
    // stop the start-up steps that follow.
    void ReplayErrors();
    static void Print(Tarvik::String* typeName, Tarvik::String* timeText, Tarvik::String* message);

    FileLogger* logger = nullptr;
    Tarvik::List<Tarvik::String*>* lines = nullptr;
};
} // namespace Game
