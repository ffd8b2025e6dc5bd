// The start-up of the sensitivity subsystem: the derivatives interface file,
// its checks and messages, the name maps, and ISENMETHOD 0 without a listing.
#include "sensitivity/derivatives_interface.h"

#include <gtest/gtest.h>

#include "base/stop.h"
#include "sensitivity/test_fixture.h"

namespace kalvorin {
namespace {

using testing::write_file;

// Lines of a good interface file; the cases below change one or two.
std::vector<std::string> good_lines() {
  // The tests change these lines by index from 0: 2 is NSKIP, 3 holds NDEP and the number of
  // parameters, 5 the orientation, 6 the read format, 8 the parameter names, 10 and 11 the
  // dependent names. The quotes, the mixed case and the names spread over two lines are there on
  // purpose, so that the good file already exercises the free-form reading.
  return {"# derivatives of the model",
          "'derivs file.txt'  written by the model",
          "0",
          "3 2",
          "# one record per dependent",
          "row/dep",
          "(free)",
          "PARAMETERS",
          "k2 K1",
          "DEPENDENTS",
          "o3 'O1'",
          "o2"};
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// Runs SEN_INI on small interface files and compares the whole output text, so an extra or missing
// line fails a test as much as a wrong one.
class DerivativesInterfaceTest : public SensitivityTest {
 protected:
  void SetUp() override {
    SensitivityTest::SetUp();
    // The second parameter is not adjustable, so k1 and k2 are adjustable parameters 1 and 2. Both
    // have method 0 and must therefore be listed in the file.
    isenmethod = {0, 1, 0};
  }
  // SEN_INI of FILE, which must stop; what it wrote to the output file.
  std::string stopped_init(const std::string& file) {
    // UTL_STOP ends a run by throwing StopRequest, which lets the test go on and look at the
    // messages.
    EXPECT_THROW(SEN_INI(ctx, state, file, IOUT, problem()), StopRequest);
    return output();
  }
  void init(const std::string& file) { EXPECT_EQ(SEN_INI(ctx, state, file, IOUT, problem()), 0); }
};

TEST_F(DerivativesInterfaceTest, NamesInAnyOrderAndCaseAreMapped) {
  write_file("di.txt", joined(good_lines()));
  init("di.txt");
  EXPECT_EQ(output(), "");
  const DerivativesInterface& di = state.interface;
  EXPECT_EQ(di.derivatives_file, "derivs file.txt");
  EXPECT_EQ(di.nskip, 0);
  EXPECT_EQ(di.orientation, "ROW/DEP");
  EXPECT_EQ(di.read_format, "(FREE)");
  // Positions count from 1 among the adjustable parameters, in file order: k2 is the second and K1
  // the first. The dependents o3, O1, o2 give 3, 1, 2 in the same way.
  EXPECT_EQ(di.parameter_map, (std::vector<int>{2, 1}));
  EXPECT_EQ(di.dependent_map, (std::vector<int>{3, 1, 2}));
  EXPECT_EQ(state.done, (std::vector<int>{kNotObtained, kNotObtained}));
  // The search for a free unit starts at 7, so that is where the interface file would still be
  // open.
  EXPECT_FALSE(ctx.units.is_open(7));  // the interface file is closed again
}

TEST_F(DerivativesInterfaceTest, BadFilesStopWithTheirMessages) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, std::string>> changes;  // line (from 0) and its new text
    std::string expected;
  };
  // The expected texts depend on the order of the checks. NSKIP, orientation and format errors are
  // only counted, and the stop comes after both name blocks are read, so they can appear together.
  // A wrong NDEP, a count below 1 or a wrong header stops at once.
  const Case cases[] = {
      {"NSKIP below 0 and a bad orientation are reported together",
       {{2, "-1"}, {5, "row/col"}},
       " ERROR: NSKIP read from derivatives interface file \"di.txt\"\n"
       " is less than zero (SEN_INI_DI)\n"
       " ERROR: Orientatation from derivatives interface file \"di.txt\"\n"
       " should be either ROW/DEP or ROW/PAR, but it is \"ROW/COL\" (SEN_INI_DI)\n"},
      {"a read format that is cut at its first comma",
       {{6, "(2x,3f8.2)"}},
       " ERROR: Read format \"(2X\" from derivatives interface file \"di.txt\"\n"
       " cannot be used: Cannot use \"(2X\" as a reading format: a \")\" is missing. A format "
       "holding commas or blanks must be enclosed in quotes (SEN_INI_DI)\n"},
      {"NDEP differs from the observations",
       {{3, "5 2"}},
       "\n ERROR: NDEP read from derivatives interface file \"di.txt\"\n"
       " (      5) does not equal expected number of dependents (      3)\n"
       " (SEN_INI_DI)\n"},
      {"no dependents", {{3, "0 2"}}, "\n ERROR: Can't allocate memory (SEN_INI_DI)\n"},
      {"no parameters", {{3, "3 0"}}, "\n ERROR: Can't allocate memory (SEN_INI_DI)\n"},
      {"NSKIP is not a number",
       {{2, "x"}},
       "\n ERROR reading NSKIP from derivatives interface file \"di.txt\" (SEN_INI_DI):\n"
       " Cannot read \"x\" as an integer on line 3 of file \"di.txt\"\n"},
      {"the PARAMETERS header is misspelt",
       {{7, "Parameters"}},
       "\n ERROR in SEN_INI_DI:  Expected: \"PARAMETERS\" in file \"di.txt\" but found:\n"
       " Parameters\n"},
      {"the DEPENDENTS header is missing",
       {{9, "o3 o1 o2"}, {10, ""}, {11, ""}},
       "\n ERROR in SEN_INI_DI:  Expected: \"DEPENDENTS\" in file \"di.txt\" but found:\n"
       " o3 o1 o2\n"},
      {"a name is not an adjustable parameter",
       {{8, "fixed k9"}},
       "\n ERROR: One or more parameter names in derivatives interface\n"
       " file can't be matched:\n fixed\n k9\n"},
      {"a dependent name is unknown",
       {{11, "o7"}},
       "\n ERROR: One or more dependent names in derivatives interface\n"
       " file can't be matched:\n o7\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> lines = good_lines();
    for (const auto& [line, text] : c.changes) lines[line] = text;
    write_file("di.txt", joined(lines));
    restart_output(true);
    EXPECT_EQ(stopped_init("di.txt"), c.expected);
  }
}

TEST_F(DerivativesInterfaceTest, NamesCutShortByTheEndOfTheFile) {
  std::vector<std::string> lines = good_lines();
  lines.resize(9);
  lines[8] = "k2";
  write_file("di.txt", joined(lines));
  EXPECT_EQ(stopped_init("di.txt"),
            "\n ERROR reading parameter names from file \"di.txt\" (SEN_INI_DI)\n"
            " (Encountered End-Of-File)\n");
}

TEST_F(DerivativesInterfaceTest, CountFarBeyondTheNamesGivenEndsAtTheEndOfTheFile) {
  // Storage for two thousand million names is never asked for.
  std::vector<std::string> lines = good_lines();
  // This is the largest count the integer check accepts. The free-form reading does not stop at
  // the DEPENDENTS header: it takes k2, K1, DEPENDENTS, o3, O1 and o2 as six names and then meets
  // the end of the file.
  lines[3] = "3 2147483647";
  write_file("di.txt", joined(lines));
  EXPECT_EQ(stopped_init("di.txt"),
            "\n ERROR reading parameter names from file \"di.txt\" (SEN_INI_DI)\n"
            " (Encountered End-Of-File)\n");
}

TEST_F(DerivativesInterfaceTest, RepeatCountIsBoundByTheNamesItCanBeMatchedWith) {
  // A file of a hundred bytes that claims a hundred million copies of one
  // name: refused after the two adjustable parameters it could match.
  std::vector<std::string> lines = good_lines();
  lines[3] = "3 99999992";
  // The third copy brings the row to 3, above the bound of 2, and stops the reading there.
  lines[8] = "99999992*k1";
  write_file("di.txt", joined(lines));
  EXPECT_EQ(stopped_init("di.txt"),
            "\n ERROR reading parameter names from file \"di.txt\" (SEN_INI_DI)\n"
            " The name \"k1\" is given more than 2 times in a row, more often than the names it"
            " can be matched with\n");
  // Within the bound a repeat is read as its copies (k1, not listed, is
  // then by perturbation).
  isenmethod[0] = 1;
  lines[3] = "3 2";
  lines[8] = "2*k2";
  write_file("di.txt", joined(lines));
  restart_output();
  init("di.txt");
  // The first k2 matches position 2. The second looks for a k2 after position 2, finds none and
  // wraps around to 2 again.
  EXPECT_EQ(state.interface.parameter_map, (std::vector<int>{2, 2}));
}

TEST_F(DerivativesInterfaceTest, MissingOrBlankFile) {
  EXPECT_EQ(stopped_init("none.txt"),
            "\n ERROR: Derivatives Interface file \"none.txt\" does not exist (SEN_INI_DI)\n");

  restart_output();
  // SEN_INI skips the reading when the name is blank, so this check is reached only by calling
  // SEN_INI_DI directly.
  state.interface.file = "  ";
  EXPECT_THROW(SEN_INI_DI(ctx, state, IOUT, problem()), StopRequest);
  EXPECT_EQ(output(), "\n ERROR: Derivatives Interface file name is blank (SEN_INI_DI)\n");
}

TEST_F(DerivativesInterfaceTest, ModelCalculatedParametersMustBeListed) {
  // k2 has ISENMETHOD 0 but the file lists only k1.
  std::vector<std::string> lines = good_lines();
  // The count must drop with the list, or the reading would take the DEPENDENTS header as the
  // second name.
  lines[3] = "3 1";
  lines[8] = "k1";
  write_file("di.txt", joined(lines));
  EXPECT_EQ(stopped_init("di.txt"),
            "\n ERROR: ISENMETHOD specified as 0 for parameter \"k2\" but this\n"
            " parameter is not listed in the DERIVATIVES INTERFACE file:\n"
            " \"di.txt\" (SEN_INI)\n");

  // Without a file every such parameter is reported before the stop.
  restart_output(true);
  // With no file there is nothing to read or match, and the loop over the adjustable parameters
  // reports k1 and k2 before it stops.
  EXPECT_EQ(stopped_init(""),
            "\n ERROR: ISENMETHOD specified as 0 for parameter \"k1\" but this\n"
            " parameter is not listed in a DERIVATIVES INTERFACE file (SEN_INI)\n"
            "\n ERROR: ISENMETHOD specified as 0 for parameter \"k2\" but this\n"
            " parameter is not listed in a DERIVATIVES INTERFACE file (SEN_INI)\n");
}

TEST_F(DerivativesInterfaceTest, NoFileNeededForPerturbation) {
  // k1 and k2 take methods 1 and 2, so neither needs a listing; the 0 belongs to the parameter
  // that is not adjustable.
  isenmethod = {1, 0, 2};  // the non-adjustable parameter's method does not count
  init("");
  EXPECT_EQ(output(), "");
  // The table has one entry per adjustable parameter, so 2 and not 3.
  EXPECT_EQ(state.done.size(), 2u);
}

}  // namespace
}  // namespace kalvorin
