// The disc burner's exit statuses of its own, shared by the burner and the program that runs
// it; a tool's failure exits with the tool's own status.
#ifndef ZENTAFLUX_BURNER_BURNER_STATUS_H_
#define ZENTAFLUX_BURNER_BURNER_STATUS_H_

namespace burner {

inline constexpr int kExitFailed = 1;            // a tool that could not be started or was killed
inline constexpr int kExitUsage = 2;             // arguments it does not understand
inline constexpr int kExitUnsupportedImage = 3;  // neither ISO 9660/UDF nor BIN with its cue sheet
inline constexpr int kExitNothingToBurn = 4;     // an audio compilation without a single track
inline constexpr int kExitInterrupted = 5;       // asked to end (SIGTERM, SIGHUP, SIGINT): its tool
                                                 // stopped, the job not done

// How long the burner lets a tool asked to end take before it kills it: xorriso's own abort
// releases the drive first, which takes it a few seconds. Whoever stops the burner waits longer.
inline constexpr int kStopGraceMilliseconds = 10000;

}  // namespace burner

#endif  // ZENTAFLUX_BURNER_BURNER_STATUS_H_
