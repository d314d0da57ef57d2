#pragma once
// ZorvaEngine.ZorvaLogWriter: the class library's console output, sent to the engine's console (plain text,
// no log entry, no log callbacks).

#include "Tarvik/Console.h"

namespace ZorvaEngine
{
class ZorvaLogWriter final : public Tarvik::TextWriter
{
    TARVIK_CLASS(ZorvaLogWriter, Tarvik::TextWriter)

public:
    ZorvaLogWriter() = default;

    // Installs a new writer as the console output.
    static void Init();
    static void WriteStringToZorvaLog(Tarvik::String* s);
    static void WriteStringToZorvaLogImpl(Tarvik::String* s);

    void Write(char16_t value) override;
    void Write(Tarvik::String* s) override;
    void Write(Tarvik::Array<char16_t>* buffer, int32_t index, int32_t count) override;
    Tarvik::Encoding* GetEncoding() override { return Tarvik::Encoding::UTF8(); }
};

// ClassLibraryInitializer: what the engine runs once the class library is up.
class ClassLibraryInitializer final : public Tarvik::Object
{
    TARVIK_CLASS(ClassLibraryInitializer, Tarvik::Object)

public:
    static void Init();
};
} // namespace ZorvaEngine
