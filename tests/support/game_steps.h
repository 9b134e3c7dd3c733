// Keyboard steps through a HeadlessGame's menus and play: short presses,
// waiting for a condition, and the title-to-play path of the menus.
#pragma once

#include <functional>
#include <string>

#include <platform/win32.h>

#include "tests/support/headless_game.h"

namespace testing_support {

// Long enough for any page's opening, fade or closing sequence.
constexpr int PAGE_LIMIT = 400;

// A short press: down for one pass, up for the next.
void tap(HeadlessGame& game, BYTE key);

// Steps until done() holds, at most limit passes; true when it came.
bool stepUntil(HeadlessGame& game, const std::function<bool()>& done, int limit);

// Taps key every few frames until done() holds: a page that is still
// opening ignores the key, and the caller should not depend on its exact
// opening length.
bool tapUntil(HeadlessGame& game, BYTE key, const std::function<bool()>& done, int limit = PAGE_LIMIT);

bool stgCurrent(const HeadlessGame& game);
bool titleOnPage(const HeadlessGame& game, int page);
// Play is paused on this page of the pause page table.
bool pausePageCurrent(int page);

// From the title's main menu (its cursor on Start) into play with the given
// character and difficulty, chosen with the menus' cursor keys. A
// difficulty that no menu offers ("ABYSS") is set in the play settings once
// the difficulty page has written its own choice. False, with the reason in
// why, when play never began.
bool startGameAs(HeadlessGame& game, const std::string& character, const std::string& difficulty, std::string& why);

} // namespace testing_support
