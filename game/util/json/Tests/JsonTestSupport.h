#pragma once
// Shared by the JSON tree tests: the script runtime started, texts, a compact description of a tree that shows
// kinds, integer forms, names and absent children, and the current culture set for a scope.

#include "game/util/json/JsonNode.h"

#include "Tests/Support/ScriptingTestSupport.h"

#include "Tarvik/Culture.h"
#include "Tarvik/Exception.h"
#include "Tarvik/String.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

namespace jsontest
{
using Game::JsonNode;
using Game::JsonNodeKind;

inline Tarvik::String* S(const char* utf8)
{
    return Tarvik::String::New(utf8);
}

// The decimal comma, the point as group separator.
inline const Tarvik::NumberFormat kCommaCulture{",", "-", "NaN", "Infinity", "-Infinity", ".", "+"};
// A culture whose negative sign is the minus sign U+2212.
inline const Tarvik::NumberFormat kMinusSignCulture{".", "\xE2\x88\x92", "NaN", "Infinity", "-Infinity", ",", "+"};

class CultureScope
{
public:
    explicit CultureScope(const Tarvik::NumberFormat* culture) : m_previous(Tarvik::SetCurrentNumberFormat(culture)) {}
    ~CultureScope() { Tarvik::SetCurrentNumberFormat(m_previous); }
    CultureScope(const CultureScope&) = delete;
    CultureScope& operator=(const CultureScope&) = delete;

private:
    const Tarvik::NumberFormat* m_previous;
};

inline std::string Text(Tarvik::String* s)
{
    return s == nullptr ? "<none>" : s->ToUtf8();
}

// "Int:12", "Float:-3.5", "String:x", "Bool:true", "Null", "Raw:[1]", "[a, b]", "{name=value, ...}"; an Array
// that still carries member names lists them after the elements.
inline std::string Describe(JsonNode* node)
{
    if (node == nullptr)
        return "absent";
    char number[64];
    switch (node->kind)
    {
    case JsonNodeKind::Null:
        return "Null";
    case JsonNodeKind::String:
        return "String:" + Text(node->text);
    case JsonNodeKind::Number:
        if (node->isInteger)
            return "Int:" + std::to_string(node->integerValue);
        std::snprintf(number, sizeof(number), "Float:%.9g", static_cast<double>(node->floatValue));
        return number;
    case JsonNodeKind::Bool:
        return node->boolValue ? "Bool:true" : "Bool:false";
    case JsonNodeKind::Raw:
        return "Raw:" + Text(node->text);
    case JsonNodeKind::Array:
    case JsonNodeKind::Object:
        break;
    }
    const bool isObject = node->kind == JsonNodeKind::Object;
    std::string out = isObject ? "{" : "[";
    for (int32_t i = 0; i < node->get_Count(); ++i)
    {
        if (i > 0)
            out += ", ";
        if (isObject)
            out += (node->memberNames != nullptr && i < node->memberNames->Count() ? Text((*node->memberNames)[i])
                                                                                   : "<no name>") +
                   "=";
        out += Describe((*node->children)[i]);
    }
    out += isObject ? "}" : "]";
    if (!isObject && node->memberNames != nullptr && node->memberNames->Count() > 0)
    {
        out += " names(";
        for (int32_t i = 0; i < node->memberNames->Count(); ++i)
            out += (i > 0 ? "," : "") + Text((*node->memberNames)[i]);
        out += ")";
    }
    return out;
}

inline JsonNode* Parse(const char* text, int32_t maxDepth = -2, bool keepExcess = false, bool strict = false)
{
    return JsonNode::Create(S(text), maxDepth, keepExcess, strict);
}

// "Class: message" of the script exception the call raises; "" when it raises none.
inline std::string RaisedBy(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const Tarvik::ThrownException& e)
    {
        return std::string(e.Get()->GetClass()->Name()) + ": " + e.Get()->GetMessage()->ToUtf8();
    }
    return "";
}

class JsonTreeTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { scriptingtest::StartScriptRuntime(); }
};
} // namespace jsontest
