// The application's spine: start-up, the endless main menu and the confirmation of the end.
#ifndef ZENTAFLUX_APP_ZFMAIN_H_
#define ZENTAFLUX_APP_ZFMAIN_H_

#include <string>

// Set by the program's entry: tells, once the greeting has been played, whether no sound device
// could be opened; the start-up then says so on the screen.
extern bool (*SoundDeviceMissing)();

// The program: starts the units, greets, loads or asks the configuration, checks for the
// converter and the player, then runs the main menu until the user ends it.
[[noreturn]] void MainBlock();

// MainBlock after the unit initialisations (tests start the units on their own backends).
[[noreturn]] void RunMainBlock();

// The first steps of MainBlock after the unit initialisations: speech, title, greeting and
// configuration; ends the program itself when the configuration cannot be had.
void StartUp();

// The configuration file's name from [ZENTAFLUX] ARQCONFIG (default zentaflux.cfg), a relative
// name taken inside the user's settings folder (~/.config/Quilar).
std::string ResolveConfigFilePath();

// One pass of the main menu: the prompt, one key, one action.
void HandleMainMenuKey();

// The ten-item pop-up menu at the cursor: the chosen item's number 1 to 10, or 0 for ESC.
int ShowMainMenu();

// Asks whether to end; ends the program on S, else returns.
void ConfirmEnd();

#endif  // ZENTAFLUX_APP_ZFMAIN_H_
