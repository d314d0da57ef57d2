/*
 * Makes a chosen next state last for one transition, by restoring the default on entry once the
 * previous choice has been read.
 */
#include "game/board/steps/TurnFlowSequences.h"

#include "game/util/GameImage.h"

#include "Tarvik/Registration.h"

using namespace Game;

Tarvik::Task* StateFourSequence::EnterAsync()
{
    // A choice of 8 made between visits is still unread and survives this entry; after it is read,
    // the next entry returns to 3.
    if (m_NextRead)
        m_NextState = kDefaultNext;
    m_NextRead = false;
    return BoardStepSequence::EnterAsync();
}

TARVIK_REGISTER(StateFourSequence, kGameImage, "Game", "StateFourSequence")
{
    r.Method("get_Setting", &StateFourSequence::get_Setting);
    r.Method("set_Setting", &StateFourSequence::set_Setting);
}
TARVIK_REGISTER(BoardState6Sequence, kGameImage, "Game", "BoardState6Sequence") {}
TARVIK_REGISTER(BoardState7Sequence, kGameImage, "Game", "BoardState7Sequence") {}
