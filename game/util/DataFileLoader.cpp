/*
 * Text comes in through a source and goes out through a sink, each backed by a file or a stream.
 * The read asks the source for UTF-8 bytes first and for a string only when it has none, then
 * deserializes with settings built for that call. A creation converter passed in the list takes
 * part in that read: it looks at the class-number member, has the derived class create the object,
 * and lets the serializer fill it from the same JSON value.
 */
#include "game/util/DataFileLoader.h"

#include "game/util/GameImage.h"

#include "Tarvik/Exception.h"
#include "Tarvik/File.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"
#include "Tarvik/Stream.h"

#include <algorithm>
#include <string>

namespace Game
{
namespace
{
// The member looked for when a converter is constructed with a null or empty member name.
constexpr const char* kDefaultClassMember = "type";
} // namespace

Tarvik::String* FileTextSource::GetText()
{
    return Tarvik::File::ReadAllText(m_Path);
}

// It always answers true, even for an empty file, so DataFileLoader::Read does not call GetText on
// a file source.
bool FileTextSource::GetUtf8(std::string& text)
{
    text = Tarvik::File::ReadAllTextUtf8(m_Path);
    return true;
}

// The bytes are collected completely before they become a string, so a character whose UTF-8 bytes
// fall across two reads is still decoded whole. The stream is disposed on success and on failure,
// so a source can be read only once.
Tarvik::String* StreamTextSource::GetText()
{
    Tarvik::Stream* stream = Tarvik::Ref<Tarvik::Stream>(m_Stream).operator->();
    std::string bytes;
    auto* buffer = Tarvik::Array<uint8_t>::New(4096);
    try
    {
        // A read may return fewer bytes than the buffer holds, so just n bytes are appended and
        // only 0 ends the loop. With full reads, 10000 bytes arrive as 4096, 4096 and 1808.
        for (int32_t n; (n = stream->Read(buffer, 0, buffer->Length())) > 0;)
            bytes.append(reinterpret_cast<const char*>(&(*buffer)[0]), static_cast<std::size_t>(n));
    }
    catch (...)
    {
        // The stream is closed before the same exception goes on to the caller.
        stream->Dispose();
        throw;
    }
    stream->Dispose();
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    // The substring is cut to what is there, so a text shorter than three bytes simply compares
    // unequal. The bytes EF BB BF 7B 7D become 7B 7D, which is "{}".
    if (std::string_view(bytes).substr(0, kByteOrderMark.size()) == kByteOrderMark)
        bytes.erase(0, kByteOrderMark.size());
    return Tarvik::String::New(bytes);
}

void FileTextSink::Write(Tarvik::String* text)
{
    Tarvik::File::WriteAllText(m_Path, text);
}

void StreamTextSink::Write(Tarvik::String* text)
{
    Tarvik::Stream* stream = Tarvik::Ref<Tarvik::Stream>(m_Stream).operator->();
    // A null text is written as zero bytes, and the stream is still flushed.
    const std::string bytes = text != nullptr ? text->ToUtf8() : std::string();
    // The array is sized by UTF-8 bytes, not characters: "é" takes two.
    auto* buffer = Tarvik::Array<uint8_t>::New(static_cast<int64_t>(bytes.size()));
    for (std::size_t i = 0; i < bytes.size(); ++i)
        (*buffer)[static_cast<int32_t>(i)] = static_cast<uint8_t>(bytes[i]);
    stream->Write(buffer, 0, buffer->Length());
    stream->Flush();
}

Tarvik::Object* DataFileLoader::Read(IJsonTextSource* source, int32_t option,
                                     Tarvik::List<Zorva::Kits::JsonConverter*>* converters, Tarvik::SystemType* type)
{
    if (source == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>("source");
    // Bytes straight to the reader where the source has them: the text would only be turned back into them.
    std::string bytes;
    // Exactly one form is used: a null text marks that the bytes hold the document, and the choice
    // of reader below depends on it.
    Tarvik::String* text = source->GetUtf8(bytes) ? nullptr : source->GetText();
    // The settings are new for each call, so one read's converters do not carry over into another.
    auto* settings = Tarvik::New<Zorva::Kits::JsonSerializerSettings>();
    settings->set_TypeNameHandling(static_cast<Zorva::Kits::TypeNameHandling>(option));
    if (converters != nullptr)
        for (int32_t i = 0; i < converters->Count(); ++i)
            settings->get_Converters()->Add((*converters)[i]);
    if (text == nullptr)
        return Zorva::Kits::JsonConvert::DeserializeUtf8InPlace(bytes, Tarvik::ClassFromSystemType(type), settings);
    return Zorva::Kits::JsonConvert::DeserializeObject(text, type, settings);
}

JsonCreationConverter::JsonCreationConverter(Tarvik::SystemType* baseType, Tarvik::String* memberName)
    : m_BaseType(baseType),
      m_MemberName(memberName != nullptr && memberName->Length() > 0 ? memberName
                                                                     : Tarvik::String::New(kDefaultClassMember))
{
    // The key is built from the resolved name, after the default has been applied: an empty name
    // gives the four bytes of "type". It has no terminator, so readers must use the array's
    // length.
    Tarvik::Utf8Text key(m_MemberName);
    m_MemberKey = Tarvik::Array<uint8_t>::New(static_cast<int64_t>(key.View().size()));
    std::copy(key.View().begin(), key.View().end(), reinterpret_cast<char*>(m_MemberKey->Items()));
}

bool JsonCreationConverter::CanConvert(Tarvik::SystemType* objectType)
{
    return objectType != nullptr && m_BaseType != nullptr &&
           Tarvik::ClassFromSystemType(objectType)->DerivesFrom(Tarvik::ClassFromSystemType(m_BaseType));
}

Tarvik::Object* JsonCreationConverter::ReadJson(Zorva::Kits::JsonReader* reader, Tarvik::SystemType*, Tarvik::Object*,
                                                Zorva::Kits::JsonSerializer* serializer)
{
    // A JSON null must be caught before ReadObject, which would otherwise ask for an object of
    // class number 0.
    if (reader->get_TokenType() == Zorva::Kits::JsonToken::Null)
        return nullptr;
    return ReadObject(Zorva::Kits::JsonValueRef(reader->m_scope, reader->m_value), serializer);
}

bool JsonCreationConverter::ReadInPlace(Zorva::Kits::JsonValueRef value, Tarvik::Class* declared, void* slot,
                                        Zorva::Kits::JsonSerializer* serializer)
{
    // A null value is stored in the slot too, so it takes the same path as a created object.
    Tarvik::Object* object = value.Token() == Zorva::Kits::JsonToken::Null ? nullptr : ReadObject(value, serializer);
    serializer->StoreConverted(object, declared, slot);
    return true;
}

Tarvik::Object* JsonCreationConverter::ReadObject(Zorva::Kits::JsonValueRef value,
                                                  Zorva::Kits::JsonSerializer* serializer)
{
    // The object's members are looked at in place: the object model would stand on this same value.
    const std::string_view key(reinterpret_cast<const char*>(m_MemberKey->Items()),
                               static_cast<std::size_t>(m_MemberKey->Length()));
    // For {"type":3,"size":2} this gives Create(3), and both members are then read into the new
    // object. Without "type" it gives Create(0).
    Zorva::Kits::JsonValueRef member = value.Member(key);
    Tarvik::Object* object = Create(member ? member.ToInt32() : 0);
    // The object has to exist first, because the class chosen by the number decides which fields
    // the members can fill.
    serializer->PopulateFrom(value, object);
    return object;
}

void JsonCreationConverter::WriteJson(Zorva::Kits::JsonWriter*, Tarvik::Object*, Zorva::Kits::JsonSerializer*)
{
    Tarvik::Throw<Tarvik::NotSupportedException>("This converter only reads: objects are written by member.");
}
} // namespace Game

TARVIK_REGISTER(Game::IJsonTextSource, Game::kGameImage, "Game", "IJsonTextSource")
{
    // Only GetText is registered; GetUtf8 is a shortcut for C++ callers such as
    // DataFileLoader::Read.
    r.Method("GetText", &Game::IJsonTextSource::GetText);
}
TARVIK_REGISTER(Game::FileTextSource, Game::kGameImage, "Game", "FileTextSource")
{
    r.Implements<Game::IJsonTextSource>();
    r.Constructor<Tarvik::String*>();
    r.Method("GetText", &Game::FileTextSource::GetText);
}
TARVIK_REGISTER(Game::StreamTextSource, Game::kGameImage, "Game", "StreamTextSource")
{
    r.Implements<Game::IJsonTextSource>();
    r.Constructor<Tarvik::Stream*>();
    r.Method("GetText", &Game::StreamTextSource::GetText);
}
TARVIK_REGISTER(Game::IJsonTextSink, Game::kGameImage, "Game", "IJsonTextSink")
{
    r.Method("Write", &Game::IJsonTextSink::Write);
}
TARVIK_REGISTER(Game::FileTextSink, Game::kGameImage, "Game", "FileTextSink")
{
    r.Implements<Game::IJsonTextSink>();
    r.Constructor<Tarvik::String*>();
    r.Method("Write", &Game::FileTextSink::Write);
}
TARVIK_REGISTER(Game::StreamTextSink, Game::kGameImage, "Game", "StreamTextSink")
{
    r.Implements<Game::IJsonTextSink>();
    r.Constructor<Tarvik::Stream*>();
    r.Method("Write", &Game::StreamTextSink::Write);
}
TARVIK_REGISTER(Game::DataFileLoader, Game::kGameImage, "Game", "DataFileLoader")
{
    // The cast selects the overload that takes the type-name option; the shorter one is an inline
    // call to it with 0.
    r.Method("Read", static_cast<Tarvik::Object* (*)(Game::IJsonTextSource*, int32_t,
                                                     Tarvik::List<Zorva::Kits::JsonConverter*>*, Tarvik::SystemType*)>(
                         &Game::DataFileLoader::Read));
}
TARVIK_REGISTER(Game::JsonCreationConverter, Game::kGameImage, "Game", "JsonCreationConverter")
{
    // No constructor is registered, as Create is pure virtual and only derived converters can be
    // made.
    r.Method("Create", &Game::JsonCreationConverter::Create);
    r.Method("CanConvert", &Game::JsonCreationConverter::CanConvert);
    r.Method("get_CanWrite", &Game::JsonCreationConverter::get_CanWrite);
}
