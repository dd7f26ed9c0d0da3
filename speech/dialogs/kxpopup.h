// The pop-up menu: the family's speaking selection list. The caller opens a menu at a screen
// position, adds items (a text and the identifier of the recording that speaks it), may sort
// them, and runs it; every item reached is highlighted, shown in the magnifier and spoken, and
// ENTER chooses. What the box covered is written back when the menu closes.
#ifndef ZENTAFLUX_SPEECH_DIALOGS_KXPOPUP_H_
#define ZENTAFLUX_SPEECH_DIALOGS_KXPOPUP_H_

#include <cstdint>
#include <string>

#include "console/kxcrt.h"

// The text of the item chosen in the last run; empty when it ended without a choice.
extern std::string SelectedMenuText;

// Opens a new menu whose box has its top-left cell at (column, row), 1-based, moved so that it
// stays on the screen; the items are drawn on `background`. Saves what the box covers.
void OpenPopupMenu(int32_t column, int32_t row, int32_t width, int32_t height,
                   ColourIndex background);
// Appends an item; `message_id` names its recording (empty: none, the text is spoken).
void AddPopupItem(const std::string& message_id, const std::string& text);
// Sorts the items by their text, without regard to case and accents. Each keeps its number.
void SortPopupItems();
// Runs the menu from its first item and closes it: the number the chosen item had when it was
// added (1 for the first), or 0 when the menu was left with ESC or without an item.
int32_t RunPopupMenu();
// Makes room for `count` rows below the cursor (scrolling the screen when there are fewer),
// leaving the cursor on the same text line.
void ReserveLines(int32_t count);

#endif  // ZENTAFLUX_SPEECH_DIALOGS_KXPOPUP_H_
