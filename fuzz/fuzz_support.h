// What every fuzz target shares: a private working directory, the input
// written to files in it, a fresh program state for each input, and the
// stop of a reader taken as one of its normal outcomes.
#ifndef KALVORIN_FUZZ_FUZZ_SUPPORT_H_
#define KALVORIN_FUZZ_FUZZ_SUPPORT_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/run_context.h"

namespace kalvorin::fuzz {

// Name of the main output file that start_input opens on unit 10.
inline constexpr const char* kOutputFile = "fuzz.out";

// Makes a private temporary directory the working directory (the first
// time; it is removed when the process exits), gives the input a fresh run
// context, sets its VERBOSE to 5 so that every echo is written, and opens
// the main output file on unit 10.
void start_input();

// The run context of the current input, made by start_input.
RunContext& input_context();

// Writes DATA to the file NAME of the working directory.
void write_input(const std::string& name, std::string_view data);

// Runs READER. A stop through UTL_STOP is a normal outcome: false then.
bool run_reader(const std::function<void()>& reader);

// The parts of DATA between lines that hold exactly "~~~~": the first is
// everything before the first such line. Inputs with several files (an
// instruction file and its model output file) are written this way.
std::vector<std::string_view> split_files(std::string_view data, std::size_t parts);

// The lines of the file NAME as the unit table reads them, each cut to the
// length of a model file's line.
std::vector<std::string> read_lines(const std::string& name);

// Stops the process with MESSAGE when a rule that the reader must keep is
// broken, so that the fuzzer keeps the input as a crash.
void require(bool rule, const char* message);

}  // namespace kalvorin::fuzz

#endif  // KALVORIN_FUZZ_FUZZ_SUPPORT_H_
