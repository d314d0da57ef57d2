// The writers of the JSON tree: compact or pretty, in one go or as a lazy sequence that pauses whenever it has
// written for more than 8 ms, so that a large tree can be written across several frames. Nothing is escaped:
// names and string texts are written exactly as stored. The parser reads back what is written here.

#include "game/util/json/JsonNode.h"

#include "game/util/GameImage.h"

#include "Tarvik/Culture.h"
#include "Tarvik/Registration.h"
#include "Tarvik/Stopwatch.h"
#include "Tarvik/StringBuilder.h"

#include <cmath>
#include <string>

namespace Game
{
namespace
{
constexpr char16_t kIndentUnit = u'\t';
// One unit long, so that the closing step, which takes away two characters in pretty mode, removes the final
// separator together with its line break.
constexpr char16_t kLineBreak = u'\n';

void Indent(Tarvik::StringBuilder* builder, int32_t level)
{
    for (int32_t i = 0; i < level; ++i)
        builder->Append(kIndentUnit);
}

void AppendNumber(const JsonNode* node, Tarvik::StringBuilder* builder)
{
    std::string digits;
    if (node->isInteger)
        Tarvik::AppendGeneral(Tarvik::CurrentNumberFormat(), node->integerValue, digits);
    else if (std::isinf(node->floatValue))
    {
        builder->Append(node->floatValue > 0 ? JsonNode::kPositiveInfinity : JsonNode::kNegativeInfinity);
        return;
    }
    else if (std::isnan(node->floatValue))
    {
        builder->Append(JsonNode::kNotANumber);
        return;
    }
    else
        Tarvik::AppendGeneral(Tarvik::CurrentNumberFormat(), node->floatValue, digits);
    builder->AppendUtf8(digits);
}

// Everything but the containers; false for a container.
bool AppendScalar(const JsonNode* node, Tarvik::StringBuilder* builder)
{
    switch (node->kind)
    {
    case JsonNodeKind::Null:
        builder->Append(u"null");
        return true;
    case JsonNodeKind::String:
        builder->Append(u'"');
        builder->Append(node->text);
        builder->Append(u'"');
        return true;
    case JsonNodeKind::Number:
        AppendNumber(node, builder);
        return true;
    case JsonNodeKind::Bool:
        builder->Append(node->boolValue ? std::u16string_view(u"true") : std::u16string_view(u"false"));
        return true;
    case JsonNodeKind::Raw:
        builder->Append(node->text);
        return true;
    case JsonNodeKind::Object:
    case JsonNodeKind::Array:
        return false;
    }
    return true; // any other kind value writes nothing
}

// The parts of a container around its children, shared by both writers.
struct ContainerWriter
{
    JsonNode* node;
    Tarvik::StringBuilder* builder;
    int32_t depth;
    bool pretty;
    int32_t count = 0;
    bool separated = false;

    bool IsObject() const { return node->kind == JsonNodeKind::Object; }

    void Open()
    {
        builder->Append(IsObject() ? u'{' : u'[');
        count = node->get_Count();
        if (count > 0 && pretty)
            builder->Append(kLineBreak);
    }
    // The present child at the index (with its indent and name written), or null.
    JsonNode* BeginChild(int32_t index)
    {
        JsonNode* child = (*node->children)[index];
        if (child == nullptr)
            return nullptr;
        if (pretty)
            Indent(builder, depth + 1);
        if (IsObject())
        {
            builder->Append(u'"');
            builder->Append((*Tarvik::Ref(node->memberNames))[index]);
            builder->Append(u"\":");
        }
        return child;
    }
    void EndChild()
    {
        builder->Append(u',');
        if (pretty)
            builder->Append(kLineBreak);
        separated = true;
    }
    void Close()
    {
        if (separated)
            builder->set_Length(builder->get_Length() - (pretty ? 2 : 1));
        if (pretty && count > 0)
        {
            builder->Append(kLineBreak);
            Indent(builder, depth);
        }
        builder->Append(IsObject() ? u'}' : u']');
    }
};

// Disposes an inner sequence when the coroutine that runs it ends, also when that one is stopped early.
struct DisposeOnExit
{
    Tarvik::CoroutineEnumerator* enumerator;
    ~DisposeOnExit() { enumerator->Dispose(); }
};

bool ClockPassedSlice()
{
    return JsonNode::get_IncrementalClock()->get_Elapsed().TotalSeconds() > JsonNode::kIncrementalSlice;
}
} // namespace

// The re-enumerable sequences: each enumeration runs the writer's coroutine from its start.
class JsonWriteSequence final : public Tarvik::Object, public Tarvik::IEnumerable
{
    TARVIK_CLASS(JsonWriteSequence, Tarvik::Object)

public:
    Tarvik::IEnumerator* GetEnumerator() override
    {
        return Tarvik::Ref(m_node)->RunWriteIncrementally(m_depth, m_builder, m_pretty);
    }

    JsonNode* m_node = nullptr;
    Tarvik::StringBuilder* m_builder = nullptr;
    int32_t m_depth = 0;
    bool m_pretty = false;
};

class JsonTextSequence final : public Tarvik::Object, public Tarvik::IEnumerable
{
    TARVIK_CLASS(JsonTextSequence, Tarvik::Object)

public:
    Tarvik::IEnumerator* GetEnumerator() override { return Tarvik::Ref(m_node)->RunToJsonIncrementally(m_pretty); }

    JsonNode* m_node = nullptr;
    bool m_pretty = false;
};

class JsonPrerenderSequence final : public Tarvik::Object, public Tarvik::IEnumerable
{
    TARVIK_CLASS(JsonPrerenderSequence, Tarvik::Object)

public:
    Tarvik::IEnumerator* GetEnumerator() override { return Tarvik::Ref(m_node)->RunPrerenderIncrementally(); }

    JsonNode* m_node = nullptr;
};

Tarvik::String* JsonNode::ToJson(bool pretty)
{
    auto* builder = Tarvik::New<Tarvik::StringBuilder>();
    WriteTo(0, builder, pretty);
    return builder->ToString();
}

void JsonNode::WriteTo(int32_t depth, Tarvik::StringBuilder* builder, bool pretty)
{
    if (depth > kMaxWriteDepth)
        return;
    Tarvik::Ref<Tarvik::StringBuilder> checked(builder);
    if (AppendScalar(this, checked.Get()))
        return;
    ContainerWriter writer{this, builder, depth, pretty};
    writer.Open();
    for (int32_t i = 0; i < get_Count(); ++i)
    {
        if (JsonNode* child = writer.BeginChild(i))
        {
            child->WriteTo(depth + 1, builder, pretty);
            writer.EndChild();
        }
    }
    writer.Close();
}

Tarvik::Enumerator JsonNode::RunWriteIncrementally(int32_t depth, Tarvik::StringBuilder* builder, bool pretty)
{
    if (depth > kMaxWriteDepth)
        co_return;
    Tarvik::Ref<Tarvik::StringBuilder> checked(builder);
    if (ClockPassedSlice())
    {
        // Only time spent writing counts: the clock stands while the caller holds the pause.
        get_IncrementalClock()->Reset();
        co_yield nullptr;
        get_IncrementalClock()->Start();
    }
    if (AppendScalar(this, checked.Get()))
        co_return;
    ContainerWriter writer{this, builder, depth, pretty};
    writer.Open();
    for (int32_t i = 0; i < get_Count(); ++i)
    {
        if (JsonNode* child = writer.BeginChild(i))
        {
            Tarvik::Enumerator inner = child->RunWriteIncrementally(depth + 1, builder, pretty);
            DisposeOnExit release{inner.Get()};
            while (inner->MoveNext())
                co_yield nullptr;
            writer.EndChild();
        }
    }
    writer.Close();
}

Tarvik::Enumerator JsonNode::RunToJsonIncrementally(bool pretty)
{
    auto* builder = Tarvik::New<Tarvik::StringBuilder>();
    get_IncrementalClock()->Restart();
    {
        Tarvik::Enumerator inner = RunWriteIncrementally(0, builder, pretty);
        DisposeOnExit release{inner.Get()};
        while (inner->MoveNext())
            co_yield nullptr;
    }
    co_yield builder->ToString();
}

Tarvik::Enumerator JsonNode::RunPrerenderIncrementally()
{
    if (kind == JsonNodeKind::Raw)
        co_return;
    {
        Tarvik::Enumerator inner = RunToJsonIncrementally(false);
        DisposeOnExit release{inner.Get()};
        while (inner->MoveNext())
        {
            if (auto* rendered = Tarvik::As<Tarvik::String>(inner->get_Current()))
                text = rendered;
            else
                co_yield nullptr;
        }
    }
    kind = JsonNodeKind::Raw;
}

Tarvik::IEnumerable* JsonNode::WriteToIncrementally(int32_t depth, Tarvik::StringBuilder* builder, bool pretty)
{
    auto* sequence = Tarvik::New<JsonWriteSequence>();
    sequence->m_node = this;
    sequence->m_builder = builder;
    sequence->m_depth = depth;
    sequence->m_pretty = pretty;
    return sequence;
}

Tarvik::IEnumerable* JsonNode::ToJsonIncrementally(bool pretty)
{
    auto* sequence = Tarvik::New<JsonTextSequence>();
    sequence->m_node = this;
    sequence->m_pretty = pretty;
    return sequence;
}

Tarvik::IEnumerable* JsonNode::PrerenderIncrementally()
{
    auto* sequence = Tarvik::New<JsonPrerenderSequence>();
    sequence->m_node = this;
    return sequence;
}
} // namespace Game

TARVIK_REGISTER(Game::JsonWriteSequence, Game::kGameImage, "Game", "JsonWriteSequence")
{
    r.Implements<Tarvik::IEnumerable>();
    r.Method("GetEnumerator", &Game::JsonWriteSequence::GetEnumerator);
}
TARVIK_REGISTER(Game::JsonTextSequence, Game::kGameImage, "Game", "JsonTextSequence")
{
    r.Implements<Tarvik::IEnumerable>();
    r.Method("GetEnumerator", &Game::JsonTextSequence::GetEnumerator);
}
TARVIK_REGISTER(Game::JsonPrerenderSequence, Game::kGameImage, "Game", "JsonPrerenderSequence")
{
    r.Implements<Tarvik::IEnumerable>();
    r.Method("GetEnumerator", &Game::JsonPrerenderSequence::GetEnumerator);
}
