// The screen review: lets the user explore what the console screen shows without changing it,
// by characters, words, fields and rows, read aloud, searched, and copied to the clipboard.
#ifndef ZENTAFLUX_SPEECH_DIALOGS_VIDEOQUIL_H_
#define ZENTAFLUX_SPEECH_DIALOGS_VIDEOQUIL_H_

// Runs the review from the console cursor until ESC, then puts the cursor back.
void ReviewScreen();

#endif  // ZENTAFLUX_SPEECH_DIALOGS_VIDEOQUIL_H_
