#pragma once
// Every registered member of an object graph as text, one member a line, so that two reads of a document
// can be compared member by member: fields of the whole class chain (public or not), value types member by
// member, list items, array elements and dictionary entries in their order, the run-time class of every
// object, and a reference to an object already written as "@n" (its number in the order of first visit).

#include "game/board/model/LevelData.h"
#include "game/util/DataFileLoader.h"

#include "Platform/Kits/Json/JsonAttributes.h"

#include "Tarvik/Array.h"
#include "Tarvik/Dictionary.h"
#include "Tarvik/Exception.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/List.h"
#include "Tarvik/Metadata.h"
#include "Tarvik/String.h"
#include "Tarvik/TypeOf.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace leveldump
{
class Dumper
{
public:
    // A root of the graph under a name; objects met under an earlier root are referred to.
    void Add(const std::string& name, Tarvik::Object* root)
    {
        m_out += name + ": ";
        Reference(root, 0);
        m_out += '\n';
    }
    std::string Text() { return std::move(m_out); }

private:
    void Line(int depth, const std::string& name)
    {
        m_out += '\n';
        m_out.append(static_cast<std::size_t>(depth) * 2, ' ');
        m_out += name;
        m_out += ": ";
    }

    static std::string ClassName(Tarvik::Class* klass) { return klass->GetType()->Name(); }

    void Reference(Tarvik::Object* object, int depth)
    {
        if (object == nullptr)
        {
            m_out += "null";
            return;
        }
        auto [it, added] = m_seen.emplace(object, static_cast<int>(m_seen.size()));
        if (!added)
        {
            m_out += "@" + std::to_string(it->second);
            return;
        }
        Tarvik::Class* klass = object->GetClass();
        m_out += ClassName(klass) + " #" + std::to_string(it->second);
        if (klass == Tarvik::String::StaticClass())
        {
            m_out += " \"" + static_cast<Tarvik::String*>(object)->ToUtf8() + "\"";
            return;
        }
        if (klass->IsValueType())
        {
            Value(klass, Tarvik::Unbox(object), depth + 1);
            return;
        }
        if (klass->IsArray())
        {
            auto* array = static_cast<Tarvik::ArrayBase*>(object);
            Tarvik::Class* element = klass->GetElementClass();
            m_out += " [" + std::to_string(array->Length()) + "]";
            for (int32_t i = 0; i < array->Length(); ++i)
            {
                Line(depth + 1, "[" + std::to_string(i) + "]");
                Value(element, array->ElementAddress(element->ValueSize(), i), depth + 1);
            }
            return;
        }
        if (klass->GetGenericDefinition() == Tarvik::detail::ListDefinition())
        {
            char* raw = reinterpret_cast<char*>(object);
            auto* items = *reinterpret_cast<Tarvik::ArrayBase**>(raw + Tarvik::List<int32_t>::kItemsOffset);
            const int32_t count = *reinterpret_cast<int32_t*>(raw + Tarvik::List<int32_t>::kSizeOffset);
            Tarvik::Class* element = klass->GenericArguments()[0];
            m_out += " (" + std::to_string(count) + ")";
            for (int32_t i = 0; i < count; ++i)
            {
                Line(depth + 1, "[" + std::to_string(i) + "]");
                Value(element, items->ElementAddress(element->ValueSize(), i), depth + 1);
            }
            return;
        }
        if (const Tarvik::DictionaryOps* ops = Tarvik::DictionaryOpsOf(klass))
        {
            struct Visit
            {
                Dumper* self;
                Tarvik::Class* key;
                Tarvik::Class* value;
                int depth;
            } visit{this, klass->GenericArguments()[0], klass->GenericArguments()[1], depth + 1};
            m_out += " {" + std::to_string(ops->count(object)) + "}";
            ops->forEach(object, &visit,
                         [](void* context, const void* key, const void* value)
                         {
                             auto& v = *static_cast<Visit*>(context);
                             v.self->Line(v.depth, "key");
                             v.self->Value(v.key, const_cast<void*>(key), v.depth);
                             v.self->Line(v.depth, "value");
                             v.self->Value(v.value, const_cast<void*>(value), v.depth);
                         });
            return;
        }
        Members(klass, reinterpret_cast<char*>(object), depth + 1, true);
    }

    // The instance fields of the class chain, base first; base is where their offsets count from. An object's
    // document members kept behind a property (a getter with a JSON key) are read through the getter.
    void Members(Tarvik::Class* klass, char* base, int depth, bool object = false)
    {
        std::vector<Tarvik::Class*> chain;
        for (Tarvik::Class* c = klass; c != nullptr && c != Tarvik::Object::StaticClass(); c = c->GetParent())
            chain.push_back(c);
        for (auto c = chain.rbegin(); c != chain.rend(); ++c)
        {
            (*c)->EnsureDescribed();
            for (Tarvik::Field* field : (*c)->Fields())
            {
                if (field->IsStatic())
                    continue;
                Line(depth, field->Name());
                Value(field->GetType()->GetClass(), base + field->Offset(), depth);
            }
            for (Tarvik::Method* getter : (*c)->Methods())
            {
                const Tarvik::CustomAttributes* attributes = getter->Attributes();
                if (!object || getter->IsStatic() || getter->ParamCount() != 0 ||
                    std::strncmp(getter->Name(), "get_", 4) != 0 || attributes == nullptr ||
                    !attributes->Has(Zorva::Kits::JsonPropertyAttribute::StaticClass()))
                    continue;
                Tarvik::Exception* exception = nullptr;
                Tarvik::Object* result = Tarvik::Invoke(getter, base, nullptr, &exception);
                Line(depth, getter->Name());
                if (exception != nullptr)
                    m_out += "raised " + ClassName(exception->GetClass());
                else
                    Reference(result, depth);
            }
        }
    }

    template <class T> void Number(const char* format, const void* slot)
    {
        T value;
        std::memcpy(&value, slot, sizeof value);
        char text[64];
        std::snprintf(text, sizeof text, format, value);
        m_out += text;
    }

    // A value of the declared class at its storage: the bytes of a value type, an Object* for references.
    void Value(Tarvik::Class* declared, void* slot, int depth)
    {
        if (!declared->IsValueType())
        {
            Reference(*static_cast<Tarvik::Object**>(slot), depth);
            return;
        }
        Tarvik::Class* number = declared->IsEnum() ? declared->GetEnumUnderlying() : declared;
        switch (number->Code())
        {
        case Tarvik::TypeCode::Boolean:
            m_out += *static_cast<uint8_t*>(slot) != 0 ? "true" : "false";
            return;
        case Tarvik::TypeCode::Char:
            return Number<uint16_t>("u+%04" PRIx16, slot);
        case Tarvik::TypeCode::I1:
            return Number<int8_t>("%" PRId8, slot);
        case Tarvik::TypeCode::U1:
            return Number<uint8_t>("%" PRIu8, slot);
        case Tarvik::TypeCode::I2:
            return Number<int16_t>("%" PRId16, slot);
        case Tarvik::TypeCode::U2:
            return Number<uint16_t>("%" PRIu16, slot);
        case Tarvik::TypeCode::I4:
            return Number<int32_t>("%" PRId32, slot);
        case Tarvik::TypeCode::U4:
            return Number<uint32_t>("%" PRIu32, slot);
        case Tarvik::TypeCode::I8:
            return Number<int64_t>("%" PRId64, slot);
        case Tarvik::TypeCode::U8:
            return Number<uint64_t>("%" PRIu64, slot);
        case Tarvik::TypeCode::R4:
        {
            float f;
            std::memcpy(&f, slot, sizeof f);
            char text[64];
            std::snprintf(text, sizeof text, "%.9g", static_cast<double>(f));
            m_out += text;
            return;
        }
        case Tarvik::TypeCode::R8:
            return Number<double>("%.17g", slot);
        default:
            break;
        }
        m_out += ClassName(declared);
        Members(declared, static_cast<char*>(slot) - 16, depth + 1);
    }

    std::string m_out;
    std::unordered_map<Tarvik::Object*, int> m_seen;
};

// The read's result; for a level also its map (kept behind a property), cell by cell in index order.
inline std::string DumpRead(Tarvik::Object* root)
{
    Dumper dumper;
    dumper.Add("read", root);
    if (auto* level = Tarvik::As<Game::LevelData>(root); level != nullptr && level->get_Map() != nullptr)
    {
        Game::BoardMap* map = level->get_Map();
        const int32_t rows = map->GetLength(0), columns = map->GetLength(1);
        dumper.Add("map " + std::to_string(rows) + "x" + std::to_string(columns), map);
        for (int32_t i = 0; i < rows * columns; ++i)
            dumper.Add("cell " + std::to_string(i), map->Cells()[i]);
    }
    return dumper.Text();
}

// A level file read as the game reads it (the loader over a file source with the level's converters), or with
// throughText through the source's text (the string it gives, read with the same settings): the dump of the
// level, or the class and message of what the read raised, with the path written as "<file>".
inline std::string ReadLevelFile(const std::string& path, bool throughText = false)
{
    auto withoutPath = [&path](std::string text)
    {
        for (std::size_t at; !path.empty() && (at = text.find(path)) != std::string::npos;)
            text.replace(at, path.size(), "<file>");
        return text;
    };
    try
    {
        auto* converters = Tarvik::New<Tarvik::List<Zorva::Kits::JsonConverter*>>();
        for (Zorva::Kits::JsonConverter* converter : *Game::LevelData::CreateConverters())
            converters->Add(converter);
        auto* source = Tarvik::New<Game::FileTextSource>(Tarvik::String::New(path));
        if (!throughText)
            return DumpRead(Game::DataFileLoader::Read(source, converters, Tarvik::TypeOf<Game::LevelData>()));
        auto* settings = Tarvik::New<Zorva::Kits::JsonSerializerSettings>();
        for (int32_t i = 0; i < converters->Count(); ++i)
            settings->get_Converters()->Add((*converters)[i]);
        Tarvik::String* text = source->GetText();
        return DumpRead(Zorva::Kits::JsonConvert::DeserializeObject(text, Tarvik::TypeOf<Game::LevelData>(), settings));
    }
    catch (const Tarvik::ThrownException& e)
    {
        Tarvik::String* message = e.Get()->GetMessage();
        return withoutPath("raised " + e.Get()->GetClass()->GetType()->Name() + ": " +
                           (message != nullptr ? message->ToUtf8() : std::string()) + "\n");
    }
}

// The level documents of the content, of the tests and of the fuzz seeds, relative to the source folder.
inline std::vector<std::string> LevelDocuments(const std::string& sourceDir)
{
    std::vector<std::string> found;
    for (const char* folder :
         {"content/game/chapters/0/levels", "content/game/chapters/1/levels", "content/game/chapters/0/features",
          "game/Tests/Levels", "Tests/Fuzz/LevelDocumentSeeds"})
        for (const auto& entry : std::filesystem::directory_iterator(sourceDir + "/" + folder))
            if (entry.path().extension() == ".json")
                found.push_back(std::string(folder) + "/" + entry.path().filename().string());
    std::sort(found.begin(), found.end());
    return found;
}

// Texts a file may hold that are no plain UTF-8 document: byte-order marks, nothing, invalid and cut UTF-8
// inside and outside texts (before a fault, so that its offset counts them), encoded surrogates, NUL bytes.
inline std::vector<std::pair<std::string, std::string>> OddDocuments()
{
    const std::string level = R"({"map": [[{"type": 1, "item": {"element_type": 1, "color_id": 2}}]], "music": )";
    using namespace std::string_literals;
    return {
        {"bom", "\xEF\xBB\xBF" + level + R"("a"})"},
        {"two-boms", "\xEF\xBB\xBF\xEF\xBB\xBF" + level + R"("a"})"},
        {"bom-then-fault", "\xEF\xBB\xBF" + level + R"("a",})"},
        {"two-boms-then-fault", "\xEF\xBB\xBF\xEF\xBB\xBF" + level + R"(})"},
        {"empty", ""},
        {"bom-only", "\xEF\xBB\xBF"},
        {"blank", " \n\t "},
        {"bad-in-text", level + "\"caf\xC3 \xFF\xFE \xE2\x82 \xF0\x9F\x98 \x80\xBF end\xC3\"}"},
        {"cut-before-quote", level + "\"x\xE2\x82\"}"},
        {"overlong-and-surrogates", level + "\"\xC0\xAF \xE0\x80\xAF \xED\xA0\x80\xED\xB0\x80 \xF4\x90\x80\x80\"}"},
        {"four-byte", level + "\"\xF0\x9F\x98\x80 \xE2\x82\xAC\"}"},
        {"bad-outside", "{\"v\": \"1\",\xFF \"map\": []}"},
        {"bad-before-fault", level + "\"\xE2\x82\xFF\xC3\", ]}"},
        {"nul-in-text", level + "\"a\0b\"}"s},
        {"nul-outside", level + "\"a\"}\0"s},
        {"escapes", level + R"("\u00e9\ud83d\ude00\u0000"})"},
        {"lone-escape", level + R"("\ud800"})"},
    };
}
} // namespace leveldump
