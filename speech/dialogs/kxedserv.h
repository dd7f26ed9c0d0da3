// The services the line editor offers in every field: the field played as telephone dial
// tones, the battery spoken, and the word at the cursor opened as a web address or a file.
#ifndef ZENTAFLUX_SPEECH_DIALOGS_KXEDSERV_H_
#define ZENTAFLUX_SPEECH_DIALOGS_KXEDSERV_H_

#include <string>

// Plays the dial tones of the digits, "#" and "*" of the text, a second's pause at each comma;
// a key pressed meanwhile ends the tones and stays queued.
void PlayDialTones(const std::string& text);
#if !ZF_CLASSIC
// Speaks the battery's charge (nothing when it is not known) and whether the computer is off
// mains power; "no battery" when it has none.
void SpeakBatteryStatus();
#endif
// Opens a web address with the browser of the settings ([QUILAR] PROG.HTM) and an existing
// file with the program of its extension ([QUILAR] PROG.<EXT>), else with the desktop's own
// choice. Programs are never run from the word itself; what cannot be opened beeps.
void OpenUrlOrFile(const std::string& word);

#endif  // ZENTAFLUX_SPEECH_DIALOGS_KXEDSERV_H_
