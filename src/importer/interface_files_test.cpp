/*
 * Checks the conversion of template, instruction and covariance matrix files, and the text form of
 * doubles, against exact expected texts. Inputs are string literals with a file name that
 * reappears in messages and headings. Accepted inputs are compared with the converted text or the
 * matrix elements; refused ones go through failure_of, which turns an ImportFailure into its
 * message so that wording and line number can be compared. The two name lists mix upper and lower
 * case, so the converters have to match names without regard to case.
 */
#include "importer/interface_files.h"

#include <gtest/gtest.h>

#include <string>

#include "importer/pst_problem.h"

namespace kalvorin::importer {
namespace {

// Catches ImportFailure alone; another exception type leaves the function and fails the test
// through GoogleTest. A conversion that succeeds where it should not yields "no failure", which
// then differs from the expected message.
std::string failure_of(const std::function<void()>& convert) {
  try {
    convert();
  } catch (const ImportFailure& failure) {
    return failure.what();
  }
  return "no failure";
}

const std::vector<std::string> kParameters = {"a", "B", "p"};

TEST(TemplateConversion, OnlyTheHeaderChanges) {
  // The tab, the runs of blanks and the missing final newline are deliberate: the width of a
  // parameter space carries meaning, so the body has to come out byte for byte. Only the first
  // line is normalised, "PTF   ~" becoming "vtf ~".
  const std::string body = "a = $a       $\n\tkeep  this $b   $ line  \nlast line without end";
  EXPECT_EQ(convert_template("ptf $\n" + body, "m.tpl", kParameters), "vtf $\n" + body);
  EXPECT_EQ(convert_template("PTF   ~\nx ~p~\n", "m.tpl", kParameters), "vtf ~\nx ~p~\n");
}

TEST(TemplateConversion, RefusesWhatNoParameterSpaceHolds) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"vtf $\na $a$\n",
       "m.tpl line 1: expected the header \"ptf\" and the parameter delimiter, found \"vtf $\""},
      {"ptf\n", "m.tpl line 1: expected the header \"ptf\" and the parameter delimiter, found \"ptf\""},
      {"ptf $\nx\n$a  $ $b $ $p\n", "m.tpl line 3: unbalanced parameter delimiters"},
      {"ptf $\n$$ $a$\n", "m.tpl line 2: a parameter space narrower than three characters"},
      {"ptf $\n$a $ $   $\n", "m.tpl line 2: a blank parameter space"},
      {"ptf $\n$a  $\n$q  $\n", "m.tpl line 3: the parameter \"q\" is not in \"* parameter data\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(failure_of([&] { convert_template(c.text, "m.tpl", kParameters); }), c.message)
        << c.text;
  }
}

const std::vector<std::string> kObservations = {"q1", "q2", "h1", "H2", "q3", "q4", "q5"};

// Twelve lines go in and ten come out: the empty line and the one of blanks and a tab disappear.
// The name "dum" is accepted in either case although kObservations lacks it, and the tab after
// "l2" stays.
TEST(InstructionConversion, KeepsEveryItemKindAndDropsBlankLines) {
  const std::string instructions =
      "pif @\n"
      "@flows at stations@\n"
      "l1 @q1 =@ !q1! @,@ @q2=@ !Q2!\n"
      "\n"
      "l1 w !dum! !q3!\n"
      "   \t \n"
      "@HEADS@\n"
      "L1 [h1]11:30\n"
      "l1 (h2)13:16\n"
      "l2\tT5 !q4!\n"
      "l1 !DUM!\n"
      "& !dum! !q5!\n";
  EXPECT_EQ(convert_instructions(instructions, "m.ins", kObservations),
            "vif @\n"
            "@flows at stations@\n"
            "l1 @q1 =@ !q1! @,@ @q2=@ !Q2!\n"
            "l1 w !dum! !q3!\n"
            "@HEADS@\n"
            "L1 [h1]11:30\n"
            "l1 (h2)13:16\n"
            "l2\tT5 !q4!\n"
            "l1 !DUM!\n"
            "& !dum! !q5!\n");
}

TEST(InstructionConversion, RefusesWhatIsNoInstruction) {
  struct Case {
    const char* line;
    const char* message;
  };
  const Case cases[] = {
      {"l1 !q9!", "m.ins line 2: the observation \"q9\" is not in \"* observation data\""},
      {"l1 [q1]3-7", "m.ins line 2: \"[q1]3-7\" is no instruction item"},
      {"l1 (q1)a:7", "m.ins line 2: \"(q1)a:7\" is no instruction item"},
      {"lx !q1!", "m.ins line 2: \"lx\" is no instruction item"},
      {"l1 !q1! &", "m.ins line 2: \"&\" continues a line only as its first item"},
      {"l1 @never closed", "m.ins line 2: the marker that begins in column 4 has no closing \"@\""},
      {"STANDARDFILE 1 2 3", "m.ins line 2: \"STANDARDFILE\" is no instruction item"},
      {"l1 !!", "m.ins line 2: \"!!\" is no instruction item"},
  };
  for (const Case& c : cases) {
    const std::string text = std::string("pif @\n") + c.line + "\n";
    const std::string message =
        failure_of([&] { convert_instructions(text, "m.ins", kObservations); });
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // and the message may go on after the expected part.
    EXPECT_EQ(message.rfind(c.message, 0), 0u) << c.line << "\n" << message;
  }
  EXPECT_EQ(failure_of([] { convert_instructions("pif !\nl1 !q1!\n", "m.ins", kObservations); }),
            "m.ins line 1: the marker delimiter \"!\" cannot be told from the instruction items "
            "(a letter, a digit or one of ![]()&:)");
  EXPECT_EQ(failure_of([] { convert_instructions("vif @\nl1 !q1!\n", "m.ins", kObservations); }),
            "m.ins line 1: expected the header \"pif\" and the marker delimiter, found \"vif @\"");
}

TEST(PestMatrix, ReadsTheThreeLayouts) {
  // The third number of the header selects the layout. Elements are read by count and not by line:
  // the second row here is spread over two lines. Names come back in lower case, "H2" as "h2".
  const NamedMatrix full = read_pest_matrix(
      "2 2 1\n 0.09 0.01\n0.01\n 0.04\n* row and column names\nH2\nh1\n", "c.mat");
  ASSERT_EQ(full.order, 2u);
  EXPECT_EQ(full.names, (std::vector<std::string>{"h2", "h1"}));
  EXPECT_DOUBLE_EQ(full.at(0, 0), 0.09);
  EXPECT_DOUBLE_EQ(full.at(1, 0), 0.01);
  EXPECT_DOUBLE_EQ(full.at(1, 1), 0.04);

  // Layout -1 lists the diagonal alone, three values for order 3, and the other elements read as
  // zero. The Fortran exponent in "1.5d-2" has to give 0.015.
  const NamedMatrix diagonal =
      read_pest_matrix("3 3 -1\n4\n9\n1.5d-2\n*  Row and Column names\na\nb\nc\n", "c.mat");
  EXPECT_DOUBLE_EQ(diagonal.at(2, 2), 0.015);
  EXPECT_DOUBLE_EQ(diagonal.at(0, 1), 0.0);

  const NamedMatrix separate = read_pest_matrix(
      "2 2 2\n1 0\n0 2\n* row names\na\nb\n* column names\na\nb\n", "c.mat");
  EXPECT_EQ(separate.names, (std::vector<std::string>{"a", "b"}));
}

TEST(PestMatrix, RefusesNamingTheLine) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"2 3 1\n", "c.mat line 1: expected a square matrix"},
      {"2 2 3\n1 0\n0 1\n", "c.mat line 1: expected ICODE 1, -1 or 2"},
      {"2 2 1\n1 0\n0 x\n", "c.mat line 3: expected the element (2, 2) (a number), found \"x\""},
      {"2 2 1\n1 0\n0 1\n* names\na\nb\n", "c.mat line 4: expected \"* row and column names\""},
      {"2 2 1\n1 0\n0 1\n* row and column names\na\n", "c.mat line 5: expected a row and column name"},
      {"2 2 2\n1 0\n0 1\n* row names\na\nb\n* column names\nb\na\n",
       "c.mat line 9: expected the column names of the row names"},
      {"2 2 1\n1 0.5\n0.4 1\n* row and column names\na\nb\n",
       "c.mat: the matrix is not symmetric: element (1, 2) differs from element (2, 1)"},
  };
  for (const Case& c : cases) {
    const std::string message = failure_of([&] { read_pest_matrix(c.text, "c.mat"); });
    EXPECT_EQ(message.rfind(c.message, 0), 0u) << c.text << "\n" << message;
  }
}

TEST(PestMatrix, IsWrittenInTheOrderOfTheGroupsMembers) {
  // The file's order is c, a, b and the group's is A, b, c, so rows and columns are both permuted.
  // The diagonal 1, 2, 3 becomes 2, 3, 1, and the element of a and b, 0.3, moves from (2, 3) to
  // (1, 2).
  const NamedMatrix m = read_pest_matrix(
      "3 3 1\n1 0.1 0.2\n0.1 2 0.3\n0.2 0.3 3\n* row and column names\nc\na\nb\n", "c.mat");
  EXPECT_EQ(complete_matrix_file(m, "heads", {"A", "b", "c"}, "c.mat"),
            "# Converted by kalvorin-import-pst from c.mat: the covariance\n"
            "# matrix of observation group heads.\n"
            "COMPLETEMATRIX heads\n"
            "3 3\n"
            "2 0.3 0.1\n"
            "0.3 3 0.2\n"
            "0.1 0.2 1\n");
  EXPECT_EQ(failure_of([&] { complete_matrix_file(m, "heads", {"a", "b", "d"}, "c.mat"); }),
            "c.mat: observation \"d\" of group \"heads\" is not among the matrix's names");
  EXPECT_EQ(failure_of([&] { complete_matrix_file(m, "heads", {"a", "b"}, "c.mat"); }),
            "c.mat: the matrix has 3 rows, its group \"heads\" 2 observations");
}

TEST(ExactNumber, ReadsBackAsTheSameDouble) {
  EXPECT_EQ(exact_number(0.1), "0.1");
  // The product has to print as 0.03, not with a tail of rounding digits; one third needs sixteen
  // digits to read back unchanged.
  EXPECT_EQ(exact_number(0.02 * 1.5), "0.03");
  EXPECT_EQ(exact_number(-1e-05), "-1e-05");
  EXPECT_EQ(exact_number(1.0 / 3.0), "0.3333333333333333");
}

}  // namespace
}  // namespace kalvorin::importer
