// The services the line editor offers in every field: the field played as telephone dial
// tones, the battery spoken, and the word at the cursor opened as a web address or a file.
#ifndef ZENTAFLUX_SPEECH_DIALOGS_KXEDSERV_H_
#define ZENTAFLUX_SPEECH_DIALOGS_KXEDSERV_H_

#include <string>

// Plays the dial tones of the digits, "#" and "*" of the text, each followed by a tenth of a
// second's pause, and a second's pause at each comma; a key pressed meanwhile silences the
// remaining tones (their pauses are still made) and stays queued.
void PlayDialTones(const std::string& text);
#if !ZF_CLASSIC
// Speaks the battery's charge (nothing when it is not known) and whether the computer is off
// mains power; "no battery" when it has none.
void SpeakBatteryStatus();
#endif
// Opens a web address with the browser of the settings ([QUILAR] PROG.HTM), runs an executable
// file named by the word (in the current folder, or at the path typed) on its own without
// arguments, and opens any other existing file with the program of its extension
// ([QUILAR] PROG.<EXT>), else with the desktop's own choice. What cannot be opened beeps.
void OpenUrlOrFile(const std::string& word);

#endif  // ZENTAFLUX_SPEECH_DIALOGS_KXEDSERV_H_
