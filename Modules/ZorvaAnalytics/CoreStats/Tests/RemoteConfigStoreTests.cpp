/*
 * Feeds JSON text to a RemoteConfigStore and checks who is told and what values it keeps.
 * OnConfigData compares the text with the last one, converts a new document into ConfigValue
 * trees, calls the section callbacks and then reports through the updated callbacks. The Recorder
 * is registered with both kinds and collects the calls. ClearHash makes the store forget the last
 * text, so the same document can be delivered again as new.
 */
#include "Modules/JSONSerialize/Public/JSONRead.h"
#include "Modules/ZorvaAnalytics/CoreStats/AnalyticsConfig.h"
#include "Modules/ZorvaAnalytics/CoreStats/RemoteConfigStore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
struct SectionCall
{
    std::string name;
    bool statusReceived;
    bool present;
};

struct Recorder
{
    std::vector<SectionCall> sections;
    std::vector<bool> changed;
    AnalyticsConfig config;

    // Callbacks get their user pointer as const void*, so the const is cast away to record the
    // call; this is valid because the fixture's Recorder is not itself a const object.
    static void OnSection(const void* self, const char* name, JSONRead& reader, bool statusReceived, bool present)
    {
        Recorder& r = *const_cast<Recorder*>(static_cast<const Recorder*>(self));
        r.sections.push_back({name, statusReceived, present});
        // The reader is used only when the section is present in the document; the config keeps
        // its earlier values otherwise.
        if (present && std::string(name) == "connect")
            r.config.Read(name, reader);
    }
    static void OnUpdated(const void* self, bool, bool changed, int32_t)
    {
        const_cast<Recorder*>(static_cast<const Recorder*>(self))->changed.push_back(changed);
    }
};

class RemoteConfigStoreTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Store = RemoteConfigStore::Create();
        m_Store->GetSectionCallbacks("connect").Register(&Recorder::OnSection, &m_Recorder);
        m_Store->GetSectionCallbacks("analytics").Register(&Recorder::OnSection, &m_Recorder);
        m_Store->GetUpdatedCallbacks().Register(&Recorder::OnUpdated, &m_Recorder);
    }
    // The store goes while m_Recorder, a member of the fixture, is still alive, so the registered
    // pointer never dangles.
    void TearDown() override { m_Store->Release(); }
    RemoteConfigStore* m_Store = nullptr;
    Recorder m_Recorder;
};

TEST_F(RemoteConfigStoreTest, OnlyAChangedDocumentReachesTheSections)
{
    const core::string document = "{\"connect\":{\"session\":{\"resume_timeout_in_sec\":60}}}";
    m_Store->OnConfigData(document, true, true, 200);
    m_Store->OnConfigData(document, true, true, 200);
    // The repeat still reaches the updated callbacks, with changed false, but no section callback:
    // the two section calls below both come from the first delivery.
    EXPECT_EQ((std::vector<bool>{true, false}), m_Recorder.changed);
    ASSERT_EQ(2u, m_Recorder.sections.size());
    // In name order; only "connect" is in the document.
    EXPECT_EQ("analytics", m_Recorder.sections[0].name);
    // A registered name missing from the document is called as well, with present false, so its
    // owner can tell that the section is absent.
    EXPECT_FALSE(m_Recorder.sections[0].present);
    EXPECT_EQ("connect", m_Recorder.sections[1].name);
    EXPECT_TRUE(m_Recorder.sections[1].present);
    EXPECT_TRUE(m_Recorder.sections[1].statusReceived);
    EXPECT_EQ(60, m_Recorder.config.session.resume_timeout_in_sec);
    ASSERT_NE(nullptr, m_Store->FindObject("connect"));
    EXPECT_EQ(nullptr, m_Store->FindObject("analytics"));

    m_Store->ClearHash();
    m_Store->OnConfigData(document, false, true, 304);
    EXPECT_EQ(4u, m_Recorder.sections.size());
    // Index 3 is "connect" in the second round; its statusReceived is the false passed to
    // OnConfigData.
    EXPECT_FALSE(m_Recorder.sections[3].statusReceived);
    EXPECT_EQ(true, m_Recorder.changed.back());

    // A failed read tells only the updated callbacks.
    m_Store->ClearHash();
    // The hash was cleared first, so the false reported here comes from the failed read and not
    // from an unchanged text.
    m_Store->OnConfigData(document, true, false, 500);
    EXPECT_EQ(4u, m_Recorder.sections.size());
    EXPECT_EQ(false, m_Recorder.changed.back());
}

TEST_F(RemoteConfigStoreTest, ARootThatIsNoObjectLeavesTheValuesEmpty)
{
    // Fills the store first, so the empty values below show that a bad document clears what was
    // there.
    m_Store->OnConfigData("{\"connect\":{}}", true, true, 200);
    EXPECT_EQ(1u, m_Store->GetValues().size());
    const char* const documents[] = {"[{\"connect\":{}}]", "not json"};
    for (const char* document : documents)
    {
        SCOPED_TRACE(document);
        // Each text differs from the one before, so no ClearHash is needed; only the recorded
        // calls are emptied, to count two per document.
        m_Recorder.sections.clear();
        m_Store->OnConfigData(document, true, true, 200);
        EXPECT_TRUE(m_Store->GetValues().empty());
        ASSERT_EQ(2u, m_Recorder.sections.size());
        EXPECT_FALSE(m_Recorder.sections[0].present);
        EXPECT_FALSE(m_Recorder.sections[1].present);
    }
}

TEST_F(RemoteConfigStoreTest, ValueKinds)
{
    // Whole numbers take the narrowest kind that holds them: 3 fits int, 3000000000 is above
    // 2147483647 and becomes kInt64, and 18446744073709551615 is above the int64 range and becomes
    // kUInt64. A negative number below the int range is kInt64 as well.
    m_Store->OnConfigData("{\"a\":3000000000,\"b\":3,\"c\":1.5,\"d\":18446744073709551615,\"e\":-3000000000,"
                          "\"f\":true,\"g\":\"text\",\"h\":[1,[null]],\"i\":{\"j\":{\"k\":2}},\"l\":null}",
                          true, true, 200);
    const auto& values = m_Store->GetValues();
    struct Case
    {
        const char* name;
        ConfigValue::Kind kind;
    };
    const Case cases[] = {{"a", ConfigValue::kInt64},  {"b", ConfigValue::kInt},    {"c", ConfigValue::kDouble},
                          {"d", ConfigValue::kUInt64}, {"e", ConfigValue::kInt64},  {"f", ConfigValue::kBool},
                          {"g", ConfigValue::kString}, {"h", ConfigValue::kArray},  {"i", ConfigValue::kObject},
                          {"l", ConfigValue::kNone}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A null such as "l" keeps its entry with kind kNone, so presence is checked apart from
        // the kind.
        ASSERT_EQ(1u, values.count(c.name));
        EXPECT_EQ(c.kind, values.at(c.name).kind);
    }
    EXPECT_EQ(3000000000LL, values.at("a").int64Value);
    EXPECT_EQ(3, values.at("b").intValue);
    EXPECT_EQ(1.5, values.at("c").doubleValue);
    EXPECT_EQ(18446744073709551615ULL, values.at("d").uint64Value);
    EXPECT_EQ("text", values.at("g").text);
    const ConfigValue& h = values.at("h");
    ASSERT_EQ(2u, h.elements.size());
    EXPECT_EQ(ConfigValue::kArray, h.elements[1].kind);
    EXPECT_EQ(ConfigValue::kNone, h.elements[1].elements[0].kind);
    EXPECT_EQ(2, m_Store->FindObject("i")->at("j").members.at("k").intValue);
}

TEST(RemoteConfigStore, DeepDocumentsStopConvertingAtTheDepthLimit)
{
    RemoteConfigStore* store = RemoteConfigStore::Create();
    // A second reference besides the one from Create; the two Release calls at the end match them.
    store->AddRef();
    // Deep enough that a conversion recursing without a limit could exhaust the stack.
    const int depth = 100000;
    const std::string document = "{\"a\":" + std::string(depth, '[') + std::string(depth, ']') + "}";
    store->OnConfigData(document.c_str(), true, true, 200);
    const ConfigValue* value = &store->GetValues().at("a");
    int levels = 0;
    // Follows the first element down to the innermost array kept. Converted in full, the 100000
    // nested arrays would give 99999 steps; the loose bounds accept a limit in the hundreds
    // without fixing its exact value.
    while (value->kind == ConfigValue::kArray && !value->elements.empty())
    {
        value = &value->elements[0];
        ++levels;
    }
    EXPECT_LT(levels, 1000);
    EXPECT_GT(levels, 100);
    store->Release();
    store->Release();
}
} // namespace
