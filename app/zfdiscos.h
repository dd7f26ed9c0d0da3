// The disc menu (main-menu key G) and the one way the application runs the disc burner:
// erasing a rewritable disc, burning an image file, ejecting. The burner is our own program
// zentaflux-burner (over xorriso and cdrskin), installed beside Zentaflux.
#ifndef ZENTAFLUX_APP_ZFDISCOS_H_
#define ZENTAFLUX_APP_ZFDISCOS_H_

#include <cstdint>
#include <string>
#include <vector>

// The burner program, as FindDiscBurner found it.
extern std::string DiscBurnerPath;

// Sets DiscBurnerPath from [ZENTAFLUX] GRAVADOR (default: zentaflux-burner beside the
// program); true when that file exists.
bool FindDiscBurner();

// Runs the burner with the arguments (each one argument, as the system takes it: paths by
// their bytes, texts in UTF-8) and waits for it, ticking once a
// second; no key is acted on meanwhile. Its exit status: 0 when the job was done, -1 when it
// could not be started or did not end by itself.
int RunDiscBurner(const std::vector<std::string>& arguments);

// The argument that names the drive for the burner; empty when the drive cannot be written
// to (none, or a folder standing in for a disc).
std::string BurnerDriveArgument(const std::string& drive);

// Ejects the disc of the optical drive (nothing when there is no drive to eject).
void EjectDisc();

// The optical drive's argument for the burner; when there is no drive the burner can write to
// (none, a folder standing in for one, or one this user may not read or write) says why and
// gives an empty text.
std::string FindBurnerDrive();

// One pass of the disc menu: prompt, one key, one action. The main menu calls it again for as
// long as it gives true; false after ESC as the key and when the burner is missing.
bool RunDiscMenu();
// The arrow-key pop-up of the disc menu: the item chosen (1 to 4, for the keys of "ACDI"), 0
// for ESC.
int32_t ShowDiscMenu();

// Warns that the disc's data will be lost and asks; S erases.
void ConfirmEraseDisc();
// Erases the disc and ejects it; says whether it worked.
void EraseDisc();
// Asks for an ISO or BIN image file and burns it after ENTER; says whether it worked.
void BurnImageFile();

#endif  // ZENTAFLUX_APP_ZFDISCOS_H_
