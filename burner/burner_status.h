// The disc burner's exit statuses of its own, shared by the burner and the program that runs
// it; a tool's failure exits with the tool's own status, unless that reads as one of these.
#ifndef ZENTAFLUX_BURNER_BURNER_STATUS_H_
#define ZENTAFLUX_BURNER_BURNER_STATUS_H_

namespace burner {

inline constexpr int kExitFailed = 1;            // a tool that could not be started or was killed,
                                                 // or failed with a status of the burner's own
inline constexpr int kExitUsage = 2;             // arguments it does not understand
inline constexpr int kExitUnsupportedImage = 3;  // neither ISO 9660/UDF nor BIN with its cue sheet
inline constexpr int kExitNothingToBurn = 4;     // an audio compilation without a single track
inline constexpr int kExitNoDrive = 6;           // a file standing in for the drive that is missing
                                                 // or is a folder (erasing, ejecting)

// A tool's exit status as the burner's: passed on, but kExitFailed when it was killed (negative)
// or when it would read as one of the statuses above (cdrskin exits 2, the status of bad
// arguments, when it refuses a file standing in for a drive).
inline constexpr int ToolExitStatus(int status) {
  if (status < 0) return kExitFailed;
  switch (status) {
    case kExitUsage:
    case kExitUnsupportedImage:
    case kExitNothingToBurn:
    case kExitNoDrive:
      return kExitFailed;
    default:
      return status;
  }
}

}  // namespace burner

#endif  // ZENTAFLUX_BURNER_BURNER_STATUS_H_
