// The sensitivity table and the "_su" file made on several threads give the
// bytes of one thread. The matrix holds every G12.5 (table) and G25.16
// ("_su") value of the edit table derived from the Fortran run-time library:
// zeros of both signs, values on both sides of each change of form, tiny and
// huge magnitudes, NaN and the infinities. The expected files are put
// together here from that table's texts, so one thread is checked against
// the run-time library and the others against one thread.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "input/number_format_cases.h"
#include "sensitivity/sensitivity_output.h"
#include "sensitivity/test_fixture.h"

namespace kalvorin {
namespace {

using edit_table::EditCase;
using edit_table::kCases;

std::vector<const EditCase*> cases_of(const std::string& format) {
  std::vector<const EditCase*> out;
  for (const EditCase& c : kCases) {
    if (format == c.format) out.push_back(&c);
  }
  return out;
}

std::string padded(const std::string& text, std::size_t width) {
  return text + std::string(width - text.size(), ' ');
}

std::string integer(int value, int width) {
  char text[16];
  std::snprintf(text, sizeof text, "%*d", width, value);
  return text;
}

// Nine parameters (two blocks of the table) and enough observations that
// each block is cut into several chunks of rows.
class ThreadedOutputTest : public SensitivityTest {
 protected:
  static constexpr int kParameters = 9;
  static constexpr int kObservations = 5003;

  // Fills the matrix with the values of FORMAT's cases, scattered so that
  // each row and each column meets many of them; CELL(k, j) is the case.
  void fill(const std::string& format) {
    edits = cases_of(format);
    ASSERT_GT(edits.size(), 50u);
    names = {"fixed"};
    iptr.clear();
    for (int k = 1; k <= kParameters; ++k) {
      names.push_back("par" + std::to_string(k));
      iptr.push_back(k + 1);
    }
    dependents.clear();
    for (int j = 1; j <= kObservations; ++j) dependents.push_back("obs" + std::to_string(j));
    matrix.resize(kParameters, kObservations);
    for (int k = 1; k <= kParameters; ++k) {
      for (int j = 1; j <= kObservations; ++j) matrix(k, j) = cell(k, j).value;
    }
  }
  const EditCase& cell(int k, int j) const { return *edits[(7 * j + 3 * k) % edits.size()]; }

  std::vector<const EditCase*> edits;
  SensitivityMatrix matrix;
};

TEST_F(ThreadedOutputTest, TableOnAnyNumberOfThreadsIsTheRunTimeLibrarysText) {
  fill("G12.5");
  std::string expected;
  for (int first = 1; first <= kParameters; first += kSensitivityTableColumns) {
    const int last = std::min(first + kSensitivityTableColumns - 1, kParameters);
    expected += "\n UNSCALED SENSITIVITIES:\n\n" + std::string(18, ' ') + " PARAMETER:";
    for (int k = first; k <= last; ++k) expected += "  " + padded(names[k], 12);
    expected += "\n OBS #  OBSERVATION " + std::string(9, '-');
    for (int k = first; k <= last; ++k) expected += "  " + std::string(12, '-');
    expected += "\n";
    for (int j = 1; j <= kObservations; ++j) {
      expected += " " + integer(j, 5) + "  " + padded(dependents[j - 1], 20);
      for (int k = first; k <= last; ++k) expected += std::string("  ") + cell(k, j).text;
      expected += "\n";
    }
  }
  for (unsigned threads : {1u, 2u, 3u, 8u, 64u}) {
    SCOPED_TRACE(threads);
    restart_output();
    SEN_UEV_WRITESENTABLE(ctx, IOUT, kUnscaledSensitivitiesTitle, kSensitivityTableColumns,
                          problem(), matrix, threads);
    EXPECT_TRUE(output() == expected);  // 800 kB: no dump of both on a failure
  }
}

TEST_F(ThreadedOutputTest, SuFileOnAnyNumberOfThreadsIsTheRunTimeLibrarysText) {
  fill("G25.16");
  std::vector<int> symbols(kObservations);
  for (int j = 1; j <= kObservations; ++j) symbols[j - 1] = j % 7 == 0 ? -12 : j % 1000;
  std::string expected = " \"OBSERVATION NAME\" \"PLOT SYMBOL\"";
  for (int k = 1; k <= kParameters; ++k) expected += " \"" + padded(names[k], 12) + "\"";
  expected += "\n";
  for (int j = 1; j <= kObservations; ++j) {
    expected += " " + padded(dependents[j - 1], 20) + " " + integer(symbols[j - 1], 6) + "     ";
    for (int k = 1; k <= kParameters; ++k) expected += std::string(" ") + cell(k, j).text;
    expected += "\n";
  }
  for (unsigned threads : {1u, 2u, 5u, 16u}) {
    SCOPED_TRACE(threads);
    restart_output();
    EXPECT_TRUE(SEN_UEV_DX_WRITE_SU(ctx, IOUT, problem(), matrix, symbols, threads));
    EXPECT_TRUE(output() == expected);
  }
}

// One observation and no observation: a single chunk, and a heading alone.
TEST_F(ThreadedOutputTest, TinyTablesOnManyThreads) {
  fill("G12.5");
  const std::vector<std::string> all = dependents;
  for (int rows : {0, 1}) {
    SCOPED_TRACE(rows);
    dependents.assign(all.begin(), all.begin() + rows);
    std::string one_thread;
    for (unsigned threads : {1u, 8u}) {
      restart_output();
      SEN_UEV_WRITESENTABLE(ctx, IOUT, "T", kSensitivityTableColumns, problem(), matrix, threads);
      const std::string text = output();
      if (threads == 1) one_thread = text;
      EXPECT_EQ(text, one_thread);
    }
    EXPECT_EQ(std::count(one_thread.begin(), one_thread.end(), '\n'), 2 * (5 + rows));
  }
}

}  // namespace
}  // namespace kalvorin
