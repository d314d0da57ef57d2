// The localisation table: texts by key, formatted with arguments, a missing key answering itself with one log
// line, the table's text format, and the table the player data ships.

#include "Platform/Kits/Localization/LocalizationTable.h"
#include "Platform/Kits/Tests/KitsTestFixture.h"

#include "Tarvik/Invoke.h"

namespace
{
using Zorva::Kits::LocalizationTable;

class LocalizationTest : public kitstest::KitsTest
{
protected:
    static std::string Get(LocalizationTable* table, const char* key)
    {
        return table->Get(Tarvik::String::New(key))->ToUtf8();
    }
};

TEST_F(LocalizationTest, KeyWithTwoArgumentsFormatsThem)
{
    // D2 pads to two digits, so the boxed 5 becomes "05", while the plain {0} leaves 4 as it is.
    LocalizationTable* table = LocalizationTable::FromText("energy.refill.in=Full in {0}:{1:D2}\n");
    auto* args = Tarvik::Array<Tarvik::Object*>::New(2);
    (*args)[0] = Tarvik::Box<int32_t>(4);
    (*args)[1] = Tarvik::Box<int32_t>(5);
    EXPECT_EQ("Full in 4:05", table->Format(Tarvik::String::New("energy.refill.in"), args)->ToUtf8());
}

TEST_F(LocalizationTest, MissingKeyAnswersItselfAndLogsOnce)
{
    LocalizationTable* table = LocalizationTable::FromText("a=A\n");
    EXPECT_EQ("popup.title", Get(table, "popup.title"));
    // The second request for the same missing key goes through Format and must add no line: the
    // log below holds one entry for both calls.
    EXPECT_EQ("popup.title",
              table->Format(Tarvik::String::New("popup.title"), Tarvik::Array<Tarvik::Object*>::New(0))->ToUtf8());
    ASSERT_EQ(1u, Logged().size());
    EXPECT_EQ("Localisation table: no text for the key \"popup.title\"", Logged()[0]);
}

TEST_F(LocalizationTest, TableTextSkipsCommentsTrimsKeysUnescapesAndReportsBadLines)
{
    LocalizationTable* table = LocalizationTable::FromText("\xEF\xBB\xBF# comment\r\n"
                                                           "  spaced.key =  kept  \r\n"
                                                           "\n"
                                                           "no equals sign\n"
                                                           "=no key\n"
                                                           "escapes=one\\ntwo\\tthree\\\\ \\q\n"
                                                           "twice=first\n"
                                                           "twice=second\n"
                                                           "empty=");
    // The four are spaced.key, escapes, twice and empty; the repeated key counts once and its
    // later text wins.
    EXPECT_EQ(4, table->Count());
    // Spaces around the text survive, unlike those around the key, but the carriage return of the
    // line ending does not.
    EXPECT_EQ("  kept  ", Get(table, "spaced.key"));
    // An unknown escape such as \q loses its backslash and keeps its letter.
    EXPECT_EQ("one\ntwo\tthree\\ q", Get(table, "escapes"));
    EXPECT_EQ("second", Get(table, "twice"));
    // An empty text is a real entry: the key is not answered with itself, and no missing-key line
    // appears in the log compared below.
    EXPECT_EQ("", Get(table, "empty"));
    EXPECT_EQ((std::vector<std::string>{"Localisation table: line 4 is not a \"key=text\" entry",
                                        "Localisation table: line 5 is not a \"key=text\" entry"}),
              Logged());
}

TEST_F(LocalizationTest, ShippedTableLoadsAndAMissingFileIsLogged)
{
    LocalizationTable* table = LocalizationTable::Load(ZORVA_SOURCE_DIR "/content/player/localization.txt");
    ASSERT_NE(nullptr, table);
    EXPECT_EQ("OK", Get(table, "popup.button.ok"));
    // An empty log means that every line of the shipped table was accepted, not just the one
    // looked up.
    EXPECT_TRUE(Logged().empty());

    EXPECT_EQ(nullptr, LocalizationTable::Load("/nonexistent/localization.txt"));
    EXPECT_EQ(std::vector<std::string>{"Localisation table: cannot read \"/nonexistent/localization.txt\""}, Logged());
}
} // namespace
