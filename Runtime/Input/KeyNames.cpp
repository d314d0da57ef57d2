/*
 * Translates key codes to names by direct array index, and names back to codes by binary search
 * over an index of the named codes sorted by name. Both directions read the one constant table, so
 * a name changed there changes for both. The index is built by the first search that gets past the
 * argument and flag checks, and then stays for the rest of the run. A flag switched by the build
 * and free calls gates only the search by name; code to name and the joystick arithmetic do not
 * look at it. Code 0 has no name, which lets 0 mean not found.
 */
#include "Runtime/Input/KeyNames.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace
{
// One name per code; "" where the code has none.
// clang-format off
constexpr const char* kKeyNames[kKeyCodeCount] = {
    /*   0 */ "", "", "", "", "", "", "", "", "backspace", "tab", "", "", "clear", "return", "", "", "", "", "",
    /*  19 */ "pause", "", "", "", "", "", "", "", "escape", "", "", "", "", "space", "!", "\"", "#", "$", "%", "&",
    /*  39 */ "'", "(", ")", "*", "+", ",", "-", ".", "/", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ":", ";",
    /*  60 */ "<", "=", ">", "?", "@", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
    /*  85 */ "", "", "", "", "", "", "[", "\\", "]", "^", "_", "`", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j",
    /* 107 */ "k", "l", "m", "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z", "{", "|", "}", "~",
    /* 127 */ "delete", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
    /* 151 */ "", "", "", "", "", "", "", "", "", "world 0", "world 1", "world 2", "world 3", "world 4", "world 5",
    /* 166 */ "world 6", "world 7", "world 8", "world 9", "world 10", "world 11", "world 12", "world 13", "world 14",
    /* 175 */ "world 15", "world 16", "world 17", "world 18", "world 19", "world 20", "world 21", "world 22",
    /* 183 */ "world 23", "world 24", "world 25", "world 26", "world 27", "world 28", "world 29", "world 30",
    /* 191 */ "world 31", "world 32", "world 33", "world 34", "world 35", "world 36", "world 37", "world 38",
    /* 199 */ "world 39", "world 40", "world 41", "world 42", "world 43", "world 44", "world 45", "world 46",
    /* 207 */ "world 47", "world 48", "world 49", "world 50", "world 51", "world 52", "world 53", "world 54",
    /* 215 */ "world 55", "world 56", "world 57", "world 58", "world 59", "world 60", "world 61", "world 62",
    /* 223 */ "world 63", "world 64", "world 65", "world 66", "world 67", "world 68", "world 69", "world 70",
    /* 231 */ "world 71", "world 72", "world 73", "world 74", "world 75", "world 76", "world 77", "world 78",
    /* 239 */ "world 79", "world 80", "world 81", "world 82", "world 83", "world 84", "world 85", "world 86",
    /* 247 */ "world 87", "world 88", "world 89", "world 90", "world 91", "world 92", "world 93", "world 94",
    /* 255 */ "world 95", "[0]", "[1]", "[2]", "[3]", "[4]", "[5]", "[6]", "[7]", "[8]", "[9]", "[.]", "[/]", "[*]",
    /* 269 */ "[-]", "[+]", "enter", "equals", "up", "down", "right", "left", "insert", "home", "end", "page up",
    /* 281 */ "page down", "f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "f10", "f11", "f12", "f13", "f14",
    /* 296 */ "f15", "", "", "", "numlock", "caps lock", "scroll lock", "right shift", "left shift", "right ctrl",
    /* 306 */ "left ctrl", "right alt", "left alt", "right cmd", "left cmd", "left super", "right super", "alt gr",
    /* 314 */ "compose", "help", "print screen", "sys req", "break", "menu", "power", "euro", "undo", "mouse 0",
    /* 324 */ "mouse 1", "mouse 2", "mouse 3", "mouse 4", "mouse 5", "mouse 6", "joystick button 0",
    /* 331 */ "joystick button 1", "joystick button 2", "joystick button 3", "joystick button 4", "joystick button 5",
    /* 336 */ "joystick button 6", "joystick button 7", "joystick button 8", "joystick button 9",
    /* 340 */ "joystick button 10", "joystick button 11", "joystick button 12", "joystick button 13",
    /* 344 */ "joystick button 14", "joystick button 15", "joystick button 16", "joystick button 17",
    /* 348 */ "joystick button 18", "joystick button 19", "joystick 1 button 0", "joystick 1 button 1",
    /* 352 */ "joystick 1 button 2", "joystick 1 button 3", "joystick 1 button 4", "joystick 1 button 5",
    /* 356 */ "joystick 1 button 6", "joystick 1 button 7", "joystick 1 button 8", "joystick 1 button 9",
    /* 360 */ "joystick 1 button 10", "joystick 1 button 11", "joystick 1 button 12", "joystick 1 button 13",
    /* 364 */ "joystick 1 button 14", "joystick 1 button 15", "joystick 1 button 16", "joystick 1 button 17",
    /* 368 */ "joystick 1 button 18", "joystick 1 button 19", "joystick 2 button 0", "joystick 2 button 1",
    /* 372 */ "joystick 2 button 2", "joystick 2 button 3", "joystick 2 button 4", "joystick 2 button 5",
    /* 376 */ "joystick 2 button 6", "joystick 2 button 7", "joystick 2 button 8", "joystick 2 button 9",
    /* 380 */ "joystick 2 button 10", "joystick 2 button 11", "joystick 2 button 12", "joystick 2 button 13",
    /* 384 */ "joystick 2 button 14", "joystick 2 button 15", "joystick 2 button 16", "joystick 2 button 17",
    /* 388 */ "joystick 2 button 18", "joystick 2 button 19", "joystick 3 button 0", "joystick 3 button 1",
    /* 392 */ "joystick 3 button 2", "joystick 3 button 3", "joystick 3 button 4", "joystick 3 button 5",
    /* 396 */ "joystick 3 button 6", "joystick 3 button 7", "joystick 3 button 8", "joystick 3 button 9",
    /* 400 */ "joystick 3 button 10", "joystick 3 button 11", "joystick 3 button 12", "joystick 3 button 13",
    /* 404 */ "joystick 3 button 14", "joystick 3 button 15", "joystick 3 button 16", "joystick 3 button 17",
    /* 408 */ "joystick 3 button 18", "joystick 3 button 19", "joystick 4 button 0", "joystick 4 button 1",
    /* 412 */ "joystick 4 button 2", "joystick 4 button 3", "joystick 4 button 4", "joystick 4 button 5",
    /* 416 */ "joystick 4 button 6", "joystick 4 button 7", "joystick 4 button 8", "joystick 4 button 9",
    /* 420 */ "joystick 4 button 10", "joystick 4 button 11", "joystick 4 button 12", "joystick 4 button 13",
    /* 424 */ "joystick 4 button 14", "joystick 4 button 15", "joystick 4 button 16", "joystick 4 button 17",
    /* 428 */ "joystick 4 button 18", "joystick 4 button 19", "joystick 5 button 0", "joystick 5 button 1",
    /* 432 */ "joystick 5 button 2", "joystick 5 button 3", "joystick 5 button 4", "joystick 5 button 5",
    /* 436 */ "joystick 5 button 6", "joystick 5 button 7", "joystick 5 button 8", "joystick 5 button 9",
    /* 440 */ "joystick 5 button 10", "joystick 5 button 11", "joystick 5 button 12", "joystick 5 button 13",
    /* 444 */ "joystick 5 button 14", "joystick 5 button 15", "joystick 5 button 16", "joystick 5 button 17",
    /* 448 */ "joystick 5 button 18", "joystick 5 button 19", "joystick 6 button 0", "joystick 6 button 1",
    /* 452 */ "joystick 6 button 2", "joystick 6 button 3", "joystick 6 button 4", "joystick 6 button 5",
    /* 456 */ "joystick 6 button 6", "joystick 6 button 7", "joystick 6 button 8", "joystick 6 button 9",
    /* 460 */ "joystick 6 button 10", "joystick 6 button 11", "joystick 6 button 12", "joystick 6 button 13",
    /* 464 */ "joystick 6 button 14", "joystick 6 button 15", "joystick 6 button 16", "joystick 6 button 17",
    /* 468 */ "joystick 6 button 18", "joystick 6 button 19", "joystick 7 button 0", "joystick 7 button 1",
    /* 472 */ "joystick 7 button 2", "joystick 7 button 3", "joystick 7 button 4", "joystick 7 button 5",
    /* 476 */ "joystick 7 button 6", "joystick 7 button 7", "joystick 7 button 8", "joystick 7 button 9",
    /* 480 */ "joystick 7 button 10", "joystick 7 button 11", "joystick 7 button 12", "joystick 7 button 13",
    /* 484 */ "joystick 7 button 14", "joystick 7 button 15", "joystick 7 button 16", "joystick 7 button 17",
    /* 488 */ "joystick 7 button 18", "joystick 7 button 19", "joystick 8 button 0", "joystick 8 button 1",
    /* 492 */ "joystick 8 button 2", "joystick 8 button 3", "joystick 8 button 4", "joystick 8 button 5",
    /* 496 */ "joystick 8 button 6", "joystick 8 button 7", "joystick 8 button 8", "joystick 8 button 9",
    /* 500 */ "joystick 8 button 10", "joystick 8 button 11", "joystick 8 button 12", "joystick 8 button 13",
    /* 504 */ "joystick 8 button 14", "joystick 8 button 15", "joystick 8 button 16", "joystick 8 button 17",
    /* 508 */ "joystick 8 button 18", "joystick 8 button 19", "joystick 9 button 0", "joystick 9 button 1",
    /* 512 */ "joystick 9 button 2", "joystick 9 button 3", "joystick 9 button 4", "joystick 9 button 5",
    /* 516 */ "joystick 9 button 6", "joystick 9 button 7", "joystick 9 button 8", "joystick 9 button 9",
    /* 520 */ "joystick 9 button 10", "joystick 9 button 11", "joystick 9 button 12", "joystick 9 button 13",
    /* 524 */ "joystick 9 button 14", "joystick 9 button 15", "joystick 9 button 16", "joystick 9 button 17",
    /* 528 */ "joystick 9 button 18", "joystick 9 button 19", "joystick 10 button 0", "joystick 10 button 1",
    /* 532 */ "joystick 10 button 2", "joystick 10 button 3", "joystick 10 button 4", "joystick 10 button 5",
    /* 536 */ "joystick 10 button 6", "joystick 10 button 7", "joystick 10 button 8", "joystick 10 button 9",
    /* 540 */ "joystick 10 button 10", "joystick 10 button 11", "joystick 10 button 12", "joystick 10 button 13",
    /* 544 */ "joystick 10 button 14", "joystick 10 button 15", "joystick 10 button 16", "joystick 10 button 17",
    /* 548 */ "joystick 10 button 18", "joystick 10 button 19", "joystick 11 button 0", "joystick 11 button 1",
    /* 552 */ "joystick 11 button 2", "joystick 11 button 3", "joystick 11 button 4", "joystick 11 button 5",
    /* 556 */ "joystick 11 button 6", "joystick 11 button 7", "joystick 11 button 8", "joystick 11 button 9",
    /* 560 */ "joystick 11 button 10", "joystick 11 button 11", "joystick 11 button 12", "joystick 11 button 13",
    /* 564 */ "joystick 11 button 14", "joystick 11 button 15", "joystick 11 button 16", "joystick 11 button 17",
    /* 568 */ "joystick 11 button 18", "joystick 11 button 19", "joystick 12 button 0", "joystick 12 button 1",
    /* 572 */ "joystick 12 button 2", "joystick 12 button 3", "joystick 12 button 4", "joystick 12 button 5",
    /* 576 */ "joystick 12 button 6", "joystick 12 button 7", "joystick 12 button 8", "joystick 12 button 9",
    /* 580 */ "joystick 12 button 10", "joystick 12 button 11", "joystick 12 button 12", "joystick 12 button 13",
    /* 584 */ "joystick 12 button 14", "joystick 12 button 15", "joystick 12 button 16", "joystick 12 button 17",
    /* 588 */ "joystick 12 button 18", "joystick 12 button 19", "joystick 13 button 0", "joystick 13 button 1",
    /* 592 */ "joystick 13 button 2", "joystick 13 button 3", "joystick 13 button 4", "joystick 13 button 5",
    /* 596 */ "joystick 13 button 6", "joystick 13 button 7", "joystick 13 button 8", "joystick 13 button 9",
    /* 600 */ "joystick 13 button 10", "joystick 13 button 11", "joystick 13 button 12", "joystick 13 button 13",
    /* 604 */ "joystick 13 button 14", "joystick 13 button 15", "joystick 13 button 16", "joystick 13 button 17",
    /* 608 */ "joystick 13 button 18", "joystick 13 button 19", "joystick 14 button 0", "joystick 14 button 1",
    /* 612 */ "joystick 14 button 2", "joystick 14 button 3", "joystick 14 button 4", "joystick 14 button 5",
    /* 616 */ "joystick 14 button 6", "joystick 14 button 7", "joystick 14 button 8", "joystick 14 button 9",
    /* 620 */ "joystick 14 button 10", "joystick 14 button 11", "joystick 14 button 12", "joystick 14 button 13",
    /* 624 */ "joystick 14 button 14", "joystick 14 button 15", "joystick 14 button 16", "joystick 14 button 17",
    /* 628 */ "joystick 14 button 18", "joystick 14 button 19", "joystick 15 button 0", "joystick 15 button 1",
    /* 632 */ "joystick 15 button 2", "joystick 15 button 3", "joystick 15 button 4", "joystick 15 button 5",
    /* 636 */ "joystick 15 button 6", "joystick 15 button 7", "joystick 15 button 8", "joystick 15 button 9",
    /* 640 */ "joystick 15 button 10", "joystick 15 button 11", "joystick 15 button 12", "joystick 15 button 13",
    /* 644 */ "joystick 15 button 14", "joystick 15 button 15", "joystick 15 button 16", "joystick 15 button 17",
    /* 648 */ "joystick 15 button 18", "joystick 15 button 19", "joystick 16 button 0", "joystick 16 button 1",
    /* 652 */ "joystick 16 button 2", "joystick 16 button 3", "joystick 16 button 4", "joystick 16 button 5",
    /* 656 */ "joystick 16 button 6", "joystick 16 button 7", "joystick 16 button 8", "joystick 16 button 9",
    /* 660 */ "joystick 16 button 10", "joystick 16 button 11", "joystick 16 button 12", "joystick 16 button 13",
    /* 664 */ "joystick 16 button 14", "joystick 16 button 15", "joystick 16 button 16", "joystick 16 button 17",
    /* 668 */ "joystick 16 button 18", "joystick 16 button 19",
};
// clang-format on

constexpr size_t CountNamedCodes()
{
    // Runs at compile time, since the result is used as an array size below. An initialiser list
    // shorter than kKeyCodeCount would leave null pointers at its end, and reading name[0] through
    // one is not a constant expression, so such a table fails to compile instead of crashing
    // later.
    size_t count = 0;
    for (const char* name : kKeyNames)
        count += name[0] != 0 ? 1 : 0;
    // 583 with the present table: 87 of the 670 codes have no name.
    return count;
}

// Codes that have a name, sorted by name: sorted on the first look-up, which few runs make (the compilers' limits
// on constant evaluation stop a sort of these names at compile time).
const std::array<int16_t, CountNamedCodes()>& CodesByName()
{
    // A function-local static is initialised once, by the first caller, and the language makes
    // other threads that arrive meanwhile wait for it.
    static const std::array<int16_t, CountNamedCodes()> codes = []
    {
        // Sized for exactly the named codes, so after the fill no zero slot is left that would
        // sort as code 0 with its empty name.
        std::array<int16_t, CountNamedCodes()> sorted{};
        size_t next = 0;
        // The test for a name is the same one CountNamedCodes makes, so next ends equal to the
        // array size; if the two ever differed, the writes would run past the end or leave slots
        // unfilled. int16_t holds the codes up to 669 and also the 670 that ends the loop.
        for (int16_t code = 0; code < kKeyCodeCount; ++code)
            if (kKeyNames[code][0] != 0)
                sorted[next++] = code;
        // strcmp orders by bytes, not by number: "joystick 1 button 10" comes before "joystick 1
        // button 2". NameLess has to keep this same order, or the binary search would miss names
        // that are present. No two names are equal, so it does not matter that std::sort is not
        // stable.
        std::sort(sorted.begin(), sorted.end(),
                  [](int16_t a, int16_t b) { return std::strcmp(kKeyNames[a], kKeyNames[b]) < 0; });
        return sorted;
    }();
    // The reference stays valid after FreeKeyNameMap, which does not touch this array.
    return codes;
}

// The map reads as absent outside the input manager's class lifetime, as the lookup promises.
bool s_MapBuilt = false;

// Compares an element of the index with the sought text, in the argument order std::lower_bound
// calls with: element first, value second. The code is used as an array index without a range
// check, so it must come from CodesByName.
bool NameLess(int16_t code, const char* name)
{
    return std::strcmp(kKeyNames[code], name) < 0;
}
} // namespace

// Returns a pointer to constant data, never null, so callers can read the first character at once
// and must not free it. It does not depend on the build flag.
const char* KeyToString(int32_t code)
{
    // The range test comes first because the code indexes the array directly: -1 and 700 give "",
    // and so does 65, which is in range but unnamed.
    return code >= 0 && code < kKeyCodeCount ? kKeyNames[code] : "";
}

// Matches the whole name, byte for byte and case included: "a" gives 97, while "A" gives 0 because
// no entry has that spelling. Names are unique, so a named code survives being turned into text
// and back.
int32_t StringToKey(const char* name)
{
    // The null test must stand before name[0] is read. With the flag off the function leaves
    // before CodesByName, so a look-up made too early does not trigger the sort either.
    if (name == nullptr || name[0] == 0 || !s_MapBuilt)
        return 0;
    const std::array<int16_t, CountNamedCodes()>& codes = CodesByName();
    // Finds the first name not less than the sought one, in about ten comparisons for 583 names.
    // That is only the place where the name would stand, not yet a match.
    const auto found = std::lower_bound(codes.begin(), codes.end(), name, &NameLess);
    // The end test guards the dereference: "~~" sorts after the last name, "~", and yields end().
    // The test for equality then rejects near misses: "joystick 17 button 0" lands on "joystick 2
    // button 0" and returns 0, not 370.
    return found != codes.end() && std::strcmp(kKeyNames[*found], name) == 0 ? *found : 0;
}

// Relies on the joystick part of the table being laid out in rows of 20 from code 330, row 0
// first. Row 1, button 0 gives 330 + 20 + 0 = 350, and row 16, button 19 gives 330 + 320 + 19 =
// 669, the last code.
int32_t GetJoystickButtonKeyCode(int32_t row, int32_t button)
{
    // Both upper bounds matter. Button 20 of row 0 would otherwise come out as 350, which is
    // button 0 of joystick 1, and row 17 would start at 670, one past the table.
    if (row < 0 || row >= kJoystickRowCount || button < 0 || button >= kJoystickButtonsPerRow)
        return 0;
    return kFirstJoystickButtonKey + kJoystickButtonsPerRow * row + button;
}

// Only opens the look-up by name; nothing is allocated or sorted here. The calls are not counted,
// so a second build changes nothing and one free undoes any number of them.
void BuildKeyNameMap()
{
    s_MapBuilt = true;
}

// Makes StringToKey answer 0 again, whatever the name. The sorted index is kept, so a later
// BuildKeyNameMap brings the look-ups back without a second sort, and pointers from KeyToString
// remain valid.
void FreeKeyNameMap()
{
    s_MapBuilt = false;
}
