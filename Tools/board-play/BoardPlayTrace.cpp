/*
 * Turns a board run into plain text. The seed and assist come first, then the states entered
 * before the first swap, one line per swap, the last board and the outcome. Neither the run's
 * error nor the cells changed by the unit phase are written.
 */
#include "Tools/board-play/BoardPlayTrace.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace
{
void Append(std::string& text, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Append(std::string& text, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list again;
    // Measuring the length uses up args, so the writing pass needs a copy taken beforehand.
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (length > 0)
    {
        const std::size_t at = text.size();
        // One byte more for the terminating null, cut off again below: a length of 4 grows the
        // text by 5, then leaves 4.
        text.resize(at + static_cast<std::size_t>(length) + 1);
        std::vsnprintf(text.data() + at, static_cast<std::size_t>(length) + 1, format, again);
        text.resize(at + static_cast<std::size_t>(length));
    }
    va_end(again);
}
// The numbers with a space between each two.
std::string Joined(const std::vector<int32_t>& numbers)
{
    std::string text;
    for (int32_t number : numbers)
    {
        if (!text.empty())
            text += ' ';
        text += std::to_string(number);
    }
    return text;
}
} // namespace

std::string BoardPlayTrace(int64_t seed, int32_t assist, const BoardRun& run)
{
    std::string text;
    Append(text, "seed %lld\n", static_cast<long long>(seed));
    Append(text, "assist %d\n", assist);
    std::size_t played = 0;
    for (const BoardTurn& turn : run.turns)
        played += turn.states.size();
    // A state entered after a swap request is in both run.states and its turn's list: 7 in all
    // with 4 in turns leaves 3 opening states. The subtraction is unsigned, so turns must not hold
    // more than run.states.
    const std::size_t opening = run.turns.empty() ? run.states.size() : run.states.size() - played;
    for (std::size_t i = 0; i < opening; ++i)
        Append(text, "state %d\n", run.states[i]);
    for (std::size_t t = 0; t < run.turns.size(); ++t)
    {
        const BoardTurn& turn = run.turns[t];
        const std::string states = Joined(turn.states);
        const std::string groups = Joined(turn.groups);
        Append(text, "turn %zu swap (%d, %d) by (%d, %d) states [%s] groups [%s] board %016llx\n", t + 1,
               turn.swap.position.m_X, turn.swap.position.m_Y, turn.swap.direction.m_X, turn.swap.direction.m_Y,
               states.c_str(), groups.c_str(), static_cast<unsigned long long>(turn.boardHash));
    }
    text += run.board;
    // The first flag set decides, so won hides lost; a run stopped by an error with no flag set
    // reads "unfinished".
    const char* outcome = run.won ? "won" : run.lost ? "lost" : run.capped ? "stopped at the turn cap" : "unfinished";
    Append(text, "%s: score %d, stars %d, turns left %d, %lld ms of board time\n", outcome, run.score, run.stars,
           run.turnsLeft, static_cast<long long>(run.boardMs));
    return text;
}
