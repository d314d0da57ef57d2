/*
 * Describes the lesson kinds as tables of opening lines, stages and closing lines, and turns the
 * stages and closings into live objects. AddLessonStages builds a stage's messages while adding
 * that stage, whereas the closing lines are built when Complete runs; the tables hold keys, so
 * texts are looked up at those moments and not when a table is made. Each get_Lesson hands out a
 * static local table that is created on its first call and shared from then on. Quest104 postpones
 * its completion, and Quest116 assembles its stages by hand because they need screen objects. The
 * registrations at the end publish the kinds under their class names.
 */
#include "game/meta/quests/kinds/LevelQuestKinds.h"

#include "game/board/steps/BoardDelay.h"
#include "game/meta/quests/QuestStages.h"
#include "game/util/GameImage.h"
#include "game/util/KeyedObjectMap.h"

#include "Tarvik/Registration.h"

namespace Game
{
namespace
{
using Stage = LessonStage;

// Message attributes as the tables write them.
constexpr int32_t kOpenBoosterPopup = QuestMessage::kOpenBoosterPopup;
constexpr int32_t kOpenSettings = QuestMessage::kOpenSettings;

// The three texts of a kind that opens with T1, shows T2 (pointing at the board, anchor 3) while it waits for
// one match, and closes with T3.
LessonTable OneMatch(const char* t1, const char* t2, const char* t3, int32_t cells, int32_t openingAnchor = 0,
                     int32_t closingAnchor = 0)
{
    // The table keeps the three pointers without copying the text, so callers must pass string
    // literals or other strings that outlive the static tables. Focus 0 is a real focus target,
    // because a line without one carries kNoFocus (-1); leaving .focus out is therefore not the
    // same as writing 0.
    return {{{.key = t1, .anchor = openingAnchor}},
            {{Stage::kMatchSize, cells, {{.key = t2, .anchor = 3, .focus = 0}}}},
            {{.key = t3, .anchor = closingAnchor}}};
}

} // namespace

// Appends to the quest in table order, so the order of the lines is the order of the stages. The
// quest's signalBus is handed to the stages here and has to be set beforehand. An empty list adds
// nothing, which is how Quest109 ends up without stages if its table is passed in.
void AddLessonStages(QuestDefinition* quest, const std::vector<LessonStage>& stages)
{
    for (const LessonStage& line : stages)
    {
        QuestMessageSet* messages = BuildMessages(line.messages);
        // The parameter is the cell count for a match stage; the closed-message lines in this file
        // pass 1. Any kind other than kMatchSize falls into the else branch, so a new LessonStage
        // kind needs its own branch here or it silently becomes a MessagesClosedStage.
        if (line.kind == LessonStage::kMatchSize)
            quest->AddStage(Tarvik::New<MatchSizeStage>(quest->signalBus, messages, line.parameter));
        else
            quest->AddStage(Tarvik::New<MessagesClosedStage>(quest->signalBus, messages, line.parameter));
    }
}

// The argument is ignored: the closing set comes from the table of the concrete kind, through the
// virtual get_Lesson. An empty closing list, as in Quest123, passes on an empty set and not null.
void LevelLessonQuest::Complete(QuestMessageSet*)
{
    LevelQuest::Complete(BuildMessages(get_Lesson().closing));
}

// Does the same for the booster kinds. Since the argument is not read, Quest104 can pass nullptr.
void BoosterIntroLessonQuest::Complete(QuestMessageSet*)
{
    BoosterIntroQuest::Complete(BuildMessages(get_Lesson().closing));
}

const LessonTable& Quest100::get_Lesson()
{
    // Built once, on the first call, and returned by reference, so callers may hold on to the
    // result. The braces nest as opening lines, then stages of kind, parameter and lines, then
    // closing lines; here one text, a three-cell match with one text, and two closing texts.
    static const LessonTable lesson{{{.key = "tutorial.100.1"}},
                                    {{Stage::kMatchSize, 3, {{.key = "tutorial.100.2", .anchor = 3, .focus = 0}}}},
                                    {{.key = "tutorial.100.3", .dim = 1, .focus = 29}, {.key = "tutorial.100.4"}}};
    return lesson;
}

const LessonTable& Quest102::get_Lesson()
{
    // An opening of {{}} is a list with one default line, which yields one message without text,
    // while {} as in Quest110 is a list with no lines at all. The two are not interchangeable.
    static const LessonTable lesson{{{}},
                                    {{Stage::kMatchSize, 5, {{.key = "tutorial.102.1", .anchor = 3}}},
                                     {Stage::kMatchSize, 6, {{.key = "tutorial.102.2", .anchor = 3}}}},
                                    {{.key = "tutorial.102.3"}}};
    return lesson;
}

const LessonTable& Quest111Chapter0::get_Lesson()
{
    // The second text sits in the stage and not in the opening, so it is built together with the
    // MessagesClosedStage that goes with it. The closing list is empty.
    static const LessonTable lesson{
        {{.key = "tutorial.111.c0.1", .anchor = 0, .dim = 1, .focus = 29}},
        {{Stage::kMessagesClosed, 1, {{.key = "tutorial.111.c0.2", .anchor = 0, .dim = 1, .focus = 30}}}},
        {}};
    return lesson;
}

const LessonTable& Quest118::get_Lesson()
{
    static const LessonTable lesson = OneMatch("tutorial.118.1", "tutorial.118.2", "tutorial.118.3", 5);
    return lesson;
}

const LessonTable& Quest123::get_Lesson()
{
    // The stage has no lines of its own, so it gets an empty message set; the text of this lesson
    // is in the opening.
    static const LessonTable lesson{{{.key = "tutorial.123.1", .anchor = 3}}, {{Stage::kMessagesClosed, 1, {}}}, {}};
    return lesson;
}

const LessonTable& Quest143::get_Lesson()
{
    static const LessonTable lesson = OneMatch("tutorial.143.1", "tutorial.143.2", "tutorial.143.3", 4);
    return lesson;
}

const LessonTable& Quest158::get_Lesson()
{
    // The trailing arguments are cells and then opening anchor: 3, 3 means a three-cell match and
    // an opening text at anchor 3, with the closing text left at anchor 0.
    static const LessonTable lesson = OneMatch("tutorial.158.1", "tutorial.158.2", "tutorial.158.3", 3, 3);
    return lesson;
}

const LessonTable& Quest166::get_Lesson()
{
    static const LessonTable lesson = OneMatch("tutorial.166.1", "tutorial.166.2", "tutorial.166.3", 3);
    return lesson;
}

const LessonTable& Quest190::get_Lesson()
{
    static const LessonTable lesson = OneMatch("tutorial.190.1", "tutorial.190.2", "tutorial.190.3", 5, 3);
    return lesson;
}

const LessonTable& Quest1126::get_Lesson()
{
    // The opening anchor has to be written out as 0 to reach the closing anchor: six cells,
    // opening at 0, closing at 3.
    static const LessonTable lesson = OneMatch("tutorial.1126.1", "tutorial.1126.2", "tutorial.1126.3", 6, 0, 3);
    return lesson;
}

const LessonTable& Quest101::get_Lesson()
{
    static const LessonTable lesson{{{}},
                                    {{Stage::kMatchSize, 4, {{.key = "tutorial.101.1", .anchor = 3}}}},
                                    {{.key = "tutorial.101.2"}, {.key = "tutorial.101.3", .dim = 1, .focus = 34}}};
    return lesson;
}

const LessonTable& Quest105::get_Lesson()
{
    static const LessonTable lesson{{{.key = "tutorial.105.1", .anchor = 0}}, {{Stage::kMessagesClosed, 1, {}}}, {}};
    return lesson;
}

const LessonTable& Quest110::get_Lesson()
{
    // Two stages with the same size, and not one stage with two lines, so that each text belongs
    // to its own seven-cell wait.
    static const LessonTable lesson{{},
                                    {{Stage::kMatchSize, 7, {{.key = "tutorial.110.1", .anchor = 3}}},
                                     {Stage::kMatchSize, 7, {{.key = "tutorial.110.2", .anchor = 0}}}},
                                    {{.key = "tutorial.110.3"}}};
    return lesson;
}

const LessonTable& Quest111Chapter1::get_Lesson()
{
    static const LessonTable lesson{
        {{.key = "tutorial.111.c1.1", .anchor = 2, .focus = 11}}, {{Stage::kMessagesClosed, 1, {}}}, {}};
    return lesson;
}

const LessonTable& Quest150::get_Lesson()
{
    // Three opening texts come before the single four-cell stage, whose own text keeps the default
    // anchor 0. OneMatch cannot express this, as it takes one opening line and fixes the stage
    // anchor at 3.
    static const LessonTable lesson{{{.key = "tutorial.150.1"},
                                     {.key = "tutorial.150.2", .anchor = 3, .focus = 0},
                                     {.key = "tutorial.150.3", .focus = 0}},
                                    {{Stage::kMatchSize, 4, {{.key = "tutorial.150.4", .focus = 0}}}},
                                    {}};
    return lesson;
}

const LessonTable& Quest174::get_Lesson()
{
    static const LessonTable lesson{{{.key = "tutorial.174.1", .anchor = 3}},
                                    {{Stage::kMatchSize, 4, {{.key = "tutorial.174.2", .anchor = 3, .focus = 0}}}},
                                    {{.key = "tutorial.174.3"}}};
    return lesson;
}

// Two texts that this kind shows as they stand, in every language.
const LessonTable& Quest1251::get_Lesson()
{
    // The fixed texts bypass the localisation table because these lines have no key. The third
    // line has neither key nor fixed text: it adds a message without text that sets focus 0 and
    // ends the sequence.
    static const LessonTable lesson{{{}},
                                    {{Stage::kMatchSize,
                                      3,
                                      {{.anchor = 3, .fixedText = "Match three pieces!"},
                                       {.anchor = 3, .focus = 0, .fixedText = "Go on, make your move."},
                                       {.focus = 0, .ends = true}}}},
                                    {}};
    return lesson;
}

const LessonTable& Quest103::get_Lesson()
{
    static const LessonTable lesson{
        {{.key = "tutorial.103.1", .anchor = 3}, {.key = "tutorial.103.2", .anchor = 3, .focus = 0}},
        {{Stage::kMessagesClosed, 1, {}}},
        {}};
    return lesson;
}

const LessonTable& Quest1151::get_Lesson()
{
    static const LessonTable lesson{{{.key = "tutorial.1151.1"}},
                                    {{Stage::kMatchSize, 3, {{.key = "tutorial.1151.2", .anchor = 3, .focus = 0}}}},
                                    {}};
    return lesson;
}

const LessonTable& Quest104::get_Lesson()
{
    // The closing line has no text; it carries the action that opens the booster popup and ends
    // the sequence. Complete holds it back until the delay is over.
    static const LessonTable lesson{{},
                                    {{Stage::kMatchSize, 3, {{.key = "tutorial.104.1", .anchor = 3}}},
                                     {Stage::kMatchSize, 3, {{.key = "tutorial.104.2", .anchor = 3}}},
                                     {Stage::kMessagesClosed, 1, {{.key = "tutorial.104.3"}}}},
                                    {{.action = kOpenBoosterPopup, .ends = true}}};
    return lesson;
}

// Returns at once, before the quest is completed: the coroutine does the real work later and
// nobody awaits it. Code that runs straight after this call must not expect the closing messages
// to have been built.
void Quest104::Complete(QuestMessageSet*)
{
    Tarvik::Task::Forget(CompleteAfterDelay());
}

Tarvik::Async<> Quest104::CompleteAfterDelay()
{
    co_await BoardDelay::Wait(kCompleteDelayMs);
    // The qualified name calls the base version directly. A plain Complete(nullptr) would dispatch
    // back to Quest104::Complete and start another delay, over and over.
    BoosterIntroLessonQuest::Complete(nullptr);
}

const LessonTable& Quest109::get_Lesson()
{
    static const LessonTable lesson{{}, {}, {{.action = kOpenBoosterPopup, .ends = true}}};
    return lesson;
}

const LessonTable& Quest116::get_Lesson()
{
    // The stage list is empty because BuildStages below adds the stages itself and never reads it;
    // the closing is one message without text that ends the sequence.
    static const LessonTable lesson{{{}}, {}, {{.ends = true}}};
    return lesson;
}

void Quest116::BuildStages()
{
    // Ref raises NullReferenceException while screenObjects is null, as it is after the default
    // constructor. All three lookups come before the first AddStage, so a failed one leaves no
    // partly built stage list.
    KeyedObjectMap* screens = Tarvik::Ref<KeyedObjectMap>(screenObjects).operator->();
    Tarvik::Object* pause = screens->GetObject(kPauseKey);
    Tarvik::Object* pausePopup = screens->GetObject(kPausePopupKey);
    Tarvik::Object* boosterPopup = screens->GetObject(kBoosterPopupKey);
    // The booster popup's close is awaited for half a second, the pause popup's taken at once.
    constexpr int32_t kClosedAfterDelay = 13, kScreenAction = 12, kClosedAtOnce = 15;
    // The message that opens the popup belongs to the stage that waits for that popup to close, so
    // this stage must come first.
    AddStage(Tarvik::New<ScreenClosedStage>(kClosedAfterDelay, boosterPopup,
                                            BuildMessages({{.action = kOpenBoosterPopup, .ends = true}})));
    // Waits on the pause screen itself, not on its popup. The second of its messages carries the
    // kOpenSettings action.
    AddStage(Tarvik::New<ScreenActionStage>(kScreenAction, pause,
                                            BuildMessages({{.key = "tutorial.116.1", .anchor = 0},
                                                           {.key = "tutorial.116.2",
                                                            .anchor = 1,
                                                            .portrait = 1,
                                                            .dim = 1,
                                                            .keep = 1,
                                                            .focus = 33,
                                                            .flag = true,
                                                            .action = kOpenSettings}})));
    // BlankMessage gives this stage one default message; NoMessages would give it an empty set.
    AddStage(Tarvik::New<ScreenClosedStage>(kClosedAtOnce, pausePopup, BlankMessage()));
}
} // namespace Game

using namespace Game;

TARVIK_REGISTER(LevelLessonQuest, kGameImage, "Game", "LevelLessonQuest")
{
    r.Flags(Tarvik::TypeAttributes::Abstract);
}
TARVIK_REGISTER(BoosterIntroLessonQuest, kGameImage, "Game", "BoosterIntroLessonQuest")
{
    r.Flags(Tarvik::TypeAttributes::Abstract);
}

// #Name makes the registered name equal the class name, so renaming a class also renames its
// registration. A new lesson kind needs its declaration in the header, its get_Lesson above and a
// line in the list below.
#define ZORVA_REGISTER_QUEST(Name)                                                                                     \
    TARVIK_REGISTER(Name, kGameImage, "Game", #Name)                                                                   \
    {                                                                                                                  \
        r.Constructor<>();                                                                                             \
    }

ZORVA_REGISTER_QUEST(Quest100);
ZORVA_REGISTER_QUEST(Quest102);
ZORVA_REGISTER_QUEST(Quest111Chapter0);
ZORVA_REGISTER_QUEST(Quest118);
ZORVA_REGISTER_QUEST(Quest123);
ZORVA_REGISTER_QUEST(Quest143);
ZORVA_REGISTER_QUEST(Quest158);
ZORVA_REGISTER_QUEST(Quest166);
ZORVA_REGISTER_QUEST(Quest190);
ZORVA_REGISTER_QUEST(Quest1126);
ZORVA_REGISTER_QUEST(Quest101);
ZORVA_REGISTER_QUEST(Quest105);
ZORVA_REGISTER_QUEST(Quest110);
ZORVA_REGISTER_QUEST(Quest111Chapter1);
ZORVA_REGISTER_QUEST(Quest150);
ZORVA_REGISTER_QUEST(Quest174);
ZORVA_REGISTER_QUEST(Quest1251);
ZORVA_REGISTER_QUEST(Quest103);
ZORVA_REGISTER_QUEST(Quest1151);
ZORVA_REGISTER_QUEST(Quest104);
ZORVA_REGISTER_QUEST(Quest109);
ZORVA_REGISTER_QUEST(Quest116);

#undef ZORVA_REGISTER_QUEST
