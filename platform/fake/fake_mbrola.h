// A stand-in MBROLA for tests: records every call and line it is given and answers each phoneme
// line with synthetic samples (16 per millisecond of its duration, values counting up from 1).
#ifndef ZENTAFLUX_PLATFORM_FAKE_FAKE_MBROLA_H_
#define ZENTAFLUX_PLATFORM_FAKE_FAKE_MBROLA_H_

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct FakeMbrolaState {
  // Set by the test.
  bool available = true;                   // what Load() answers
  std::vector<std::string> missing_procs;  // entry points the library lacks
  std::string database;                    // the only database init_MBR accepts (empty: any)
  std::string failing_line;                // a write_MBR of this line sets an error
  bool fail_read_after_flush = false;      // the first read after a flush fails
  int read_failure_error = 2;              // what lastError_MBR says after that failure
  bool hold_until_flush = false;           // samples become readable only at the flush
  long max_samples_per_line = -1;          // a cap on the samples of each line (-1: none)

  // Recorded.
  std::vector<std::string> calls;  // entry-point names in call order (reads not recorded)
  std::vector<std::string> lines;  // every line written, as given
  std::string init_database;
  bool no_error = false;
  int error = 0;
  int64_t produced = 0;        // samples made so far
  std::vector<int16_t> ready;  // samples not yet read
  std::vector<int16_t> held;   // samples waiting for the flush
  bool flushed = false;
};

// Installs the fake as the current MBROLA library with a fresh state, and returns that state.
FakeMbrolaState& InstallFakeMbrola();
FakeMbrolaState& FakeMbrola();
// Puts the real library back.
void RemoveFakeMbrola();

}  // namespace platform

#endif  // ZENTAFLUX_PLATFORM_FAKE_FAKE_MBROLA_H_
