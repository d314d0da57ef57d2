#pragma once
// Reading the game's JSON data into typed objects: a text source, the read itself with a list of
// converters, and the converter base that creates the classes of a family from a class-number member.

#include "Platform/Kits/Json/JsonSerializer.h"

#include "Tarvik/Array.h"
#include "Tarvik/ClassOf.h"
#include "Tarvik/List.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <cstdint>
#include <string>

namespace Tarvik
{
class Stream;
}

namespace Game
{
class IJsonTextSource
{
    TARVIK_INTERFACE(IJsonTextSource)

public:
    virtual Tarvik::String* GetText() = 0;
    // GetText's text as UTF-8 when the source has it without making the string (the reader takes UTF-8);
    // false when it has not.
    virtual bool GetUtf8(std::string&) { return false; }

protected:
    ~IJsonTextSource() = default;
};

// The whole text of a file; FileNotFoundException naming the path when it is missing.
class FileTextSource final : public Tarvik::Object, public IJsonTextSource
{
    TARVIK_CLASS(FileTextSource, Tarvik::Object)

public:
    explicit FileTextSource(Tarvik::String* path) : m_Path(path) {}
    Tarvik::String* GetText() override;
    bool GetUtf8(std::string& text) override;

private:
    Tarvik::String* m_Path = nullptr;
};

// The whole text of a stream, read as UTF-8 (a leading byte-order mark dropped); the stream is closed after.
class StreamTextSource final : public Tarvik::Object, public IJsonTextSource
{
    TARVIK_CLASS(StreamTextSource, Tarvik::Object)

public:
    explicit StreamTextSource(Tarvik::Stream* stream) : m_Stream(stream) {}
    Tarvik::String* GetText() override;

private:
    Tarvik::Stream* m_Stream = nullptr;
};

class IJsonTextSink
{
    TARVIK_INTERFACE(IJsonTextSink)

public:
    virtual void Write(Tarvik::String* text) = 0;

protected:
    ~IJsonTextSink() = default;
};

// Writes a text as the whole file.
class FileTextSink final : public Tarvik::Object, public IJsonTextSink
{
    TARVIK_CLASS(FileTextSink, Tarvik::Object)

public:
    explicit FileTextSink(Tarvik::String* path) : m_Path(path) {}
    void Write(Tarvik::String* text) override;

private:
    Tarvik::String* m_Path = nullptr;
};

// Writes a text to a stream as UTF-8 without a byte-order mark, flushes it and leaves it open.
class StreamTextSink final : public Tarvik::Object, public IJsonTextSink
{
    TARVIK_CLASS(StreamTextSink, Tarvik::Object)

public:
    explicit StreamTextSink(Tarvik::Stream* stream) : m_Stream(stream) {}
    void Write(Tarvik::String* text) override;

private:
    Tarvik::Stream* m_Stream = nullptr;
};

class DataFileLoader final : public Tarvik::Object
{
    TARVIK_CLASS(DataFileLoader, Tarvik::Object)

public:
    // The source's text as the type, with the converters in order; the option is the type-name handling.
    static Tarvik::Object* Read(IJsonTextSource* source, int32_t option,
                                Tarvik::List<Zorva::Kits::JsonConverter*>* converters, Tarvik::SystemType* type);
    static Tarvik::Object* Read(IJsonTextSource* source, Tarvik::List<Zorva::Kits::JsonConverter*>* converters,
                                Tarvik::SystemType* type)
    {
        return Read(source, 0, converters, type);
    }
};

// Creates the class of a family named by a class-number member, then fills it through the serializer, so
// the members (the class number too) are read by the usual mapping. Reads only.
class JsonCreationConverter : public Zorva::Kits::JsonConverter
{
    TARVIK_CLASS(JsonCreationConverter, Zorva::Kits::JsonConverter)

public:
    // The family's base class; a null or empty member name keeps the default.
    JsonCreationConverter(Tarvik::SystemType* baseType, Tarvik::String* memberName);

    // The object for a class number (0 when the member is absent).
    virtual Tarvik::Object* Create(int32_t classNumber) = 0;

    bool CanConvert(Tarvik::SystemType* objectType) override;
    // Final, as the reader takes ReadInPlace, which reads the same way.
    Tarvik::Object* ReadJson(Zorva::Kits::JsonReader* reader, Tarvik::SystemType* objectType,
                             Tarvik::Object* existingValue, Zorva::Kits::JsonSerializer* serializer) final;
    bool ReadInPlace(Zorva::Kits::JsonValueRef value, Tarvik::Class* declared, void* slot,
                     Zorva::Kits::JsonSerializer* serializer) final;
    // NotSupportedException: the converter declares it cannot write.
    void WriteJson(Zorva::Kits::JsonWriter* writer, Tarvik::Object* value,
                   Zorva::Kits::JsonSerializer* serializer) override;
    bool get_CanWrite() override { return false; }

    Tarvik::String* get_MemberName() const { return m_MemberName; }

private:
    // The object for a JSON object: made for its class number (0 when the member is absent), then filled.
    Tarvik::Object* ReadObject(Zorva::Kits::JsonValueRef value, Zorva::Kits::JsonSerializer* serializer);

    Tarvik::SystemType* m_BaseType = nullptr;
    Tarvik::String* m_MemberName = nullptr;
    // The member name as UTF-8, as the document's names are compared; made once.
    Tarvik::Array<uint8_t>* m_MemberKey = nullptr;
};
} // namespace Game
