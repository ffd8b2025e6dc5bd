// What stays the same from one model run to the next: the names, widths
// and number settings the input writer and the extraction read.
#ifndef KALVORIN_MODEL_MODEL_RUN_SETUP_H_
#define KALVORIN_MODEL_MODEL_RUN_SETUP_H_

#include <string>
#include <vector>

namespace kalvorin {

// What stays the same from one run to the next; set up once.
struct ModelRunSetup {
  std::vector<std::string> parameter_names;  // NPAR, in template order
  std::vector<int> widths;                   // NPAR template widths
  int nopoint = 0;                           // number-writer settings of the values
  int double_protocol = 0;
  std::vector<std::string> observation_names;  // NDEP
  std::vector<bool> read_category;             // one flag per category
  int progress_unit = 0;    // as IUNIT of BAS_EXE_RUN: file unit, below 0 console, 0 none
  int extraction_unit = 0;  // where the extraction lists its values (from VERBOSE 4)
  // Deleted before every run that runs a command, so that a failed run
  // cannot leave the last run's output to be read as its own.
  std::vector<std::string> cleared_files{};
  // Threads that convert the values of a long stretch of value lines: 0 as
  // many as pay on a long enough stretch, 1 none, more a team of that many
  // on any stretch (for tests).
  unsigned extraction_threads = 0;
};

}  // namespace kalvorin

#endif  // KALVORIN_MODEL_MODEL_RUN_SETUP_H_
