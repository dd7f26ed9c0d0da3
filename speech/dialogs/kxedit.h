// The speaking line editor: every text the program asks for is typed here. It edits a field of
// fixed length at a place on the screen, shows the part around the cursor, and speaks as the
// user works. A key it does not use ends the editing and is returned to the caller.
#ifndef ZENTAFLUX_SPEECH_DIALOGS_KXEDIT_H_
#define ZENTAFLUX_SPEECH_DIALOGS_KXEDIT_H_

#include <cstdint>
#include <string>

// The longest field.
inline constexpr int32_t kMaxFieldLength = 2048;

// Edits `text` in a field of `max_length` cells shown `width` cells wide at the 1-based console
// position (column, row). Returns the ending key: 2, 9, 10, 13 or 27, or the code of an ending
// extended key (72 Up, 80 Down, ...; Alt+F1 gives 104, Ctrl+F9 without Alt 102). On return
// `text` holds the field without its trailing blanks, drawn plainly, and the console cursor is
// at (column, row). With `editable` false nothing changes the field.
uint8_t EditLineSpoken(std::string& text, int32_t column, int32_t row, int32_t max_length,
                       int32_t width, bool editable);
// EditLineSpoken as wide as the console's text window allows from the column (at least 1).
uint8_t EditField(std::string& text, int32_t column, int32_t row, int32_t max_length,
                  bool editable);
// Reads a line of up to 255 characters at the cursor; ESC blanks what was typed and gives an
// empty text. The console line is ended in both cases.
void ReadLineSpoken(std::string& text);

#endif  // ZENTAFLUX_SPEECH_DIALOGS_KXEDIT_H_
