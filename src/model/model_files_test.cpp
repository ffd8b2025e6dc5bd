// The model file blocks: their entries, categories, echoes and errors.
#include "model/model_files.h"

#include <gtest/gtest.h>

#include "base/run_settings.h"
#include "base/stop.h"
#include "model/model_interface.h"
#include "platform/units.h"
#include "test_util.h"

namespace kalvorin {
namespace {

using testing::CapturedOutput;
using testing::write_file;

// Checks how the two file-list blocks end up in a ModelInterfaceTable, and how that table is
// sized, copied and given its value texts. The block tests put their input into one main file,
// read it through the MIO_INI routines and compare the arrays, the echo or the ERROR_TEXT left
// after a stop. The later tests skip the reading: they call category_number directly or fill the
// table by hand. The context and the table belong together, so start_again renews both when one
// test needs a second start.
class ModelFilesTest : public testing::ContextTest {
 protected:
  // A fresh context and an empty model-interface description.
  void start_again() {
    renew_context();
    model_interface = ModelInterfaceTable{};
  }

  testing::TempDir dir;
  ModelInterfaceTable model_interface;
};

TEST_F(ModelFilesTest, BothListsAreReadAndEchoed) {
  // Covers both block forms: a table without column names, read in the default column order, and
  // keyword rows. Names that hold blanks need quotes, single or double.
  testing::open_main_input(ctx,
      "BEGIN MODEL_INPUT_FILES TABLE\n"
      "  NROW=2 NCOL=2\n"
      "  model.in  model.tpl\n"
      "  'my input.dat'  \"my template.tpl\"\n"
      "END MODEL_INPUT_FILES\n"
      "BEGIN MODEL_OUTPUT_FILES KEYWORDS\n"
      "  MODOUTFILE=a.out INSTRUCTIONFILE=a.ins\n"
      "  MODOUTFILE=B.Out INSTRUCTIONFILE=b.ins CATEGORY=obs\n"
      "END MODEL_OUTPUT_FILES\n");
  CapturedOutput out(ctx.units);
  // Both blocks are read from the same unit, in the order in which they stand in the file.
  MIO_INI_INPUTFILES(ctx, model_interface, IN, IOUT);
  MIO_INI_OUTPUTFILES(ctx, model_interface, IN, IOUT);
  const ModelInterfaceTable& mio = model_interface;
  EXPECT_EQ(mio.MODINFILE, (std::vector<std::string>{"model.in", "my input.dat"}));
  EXPECT_EQ(mio.TEMPLATEFILE, (std::vector<std::string>{"model.tpl", "my template.tpl"}));
  EXPECT_EQ(mio.MODOUTFILE, (std::vector<std::string>{"a.out", "B.Out"}));
  // The entry without a category keeps "0", and "obs" is stored in upper case; the file name B.Out
  // keeps its case.
  EXPECT_EQ(mio.CATEGORY, (std::vector<std::string>{"0", "OBS"}));
  // Blank, one for each output file: installing the list opens no instruction file.
  EXPECT_EQ(mio.marker_delimiter, (std::vector<char>{' ', ' '}));
  // The categories are padded to six characters, so the blanks at the line ends belong to the
  // expected text.
  EXPECT_EQ(out.text(),
            "\n\n"
            " MODEL-INPUT AND CORRESPONDING TEMPLATE FILES:\n\n"
            " Model-input file: model.in   Template file: model.tpl\n"
            " Model-input file: my input.dat   Template file: my template.tpl\n"
            "\n\n"
            " MODEL-OUTPUT AND CORRESPONDING INSTRUCTION FILES:\n\n"
            " Model-output file: a.out   Instruction file: a.ins   Category: 0     \n"
            " Model-output file: B.Out   Instruction file: b.ins   Category: OBS   \n");
}

TEST_F(ModelFilesTest, NothingIsEchoedBelowVerbose3AndLongCategoriesAreCut) {
  // One below the level of 3 from which the lists are echoed.
  ctx.VERBOSE = 2;
  testing::open_main_input(ctx,
      "BEGIN MODEL_INPUT_FILES KEYWORDS\n"
      "  MODINFILE=m.in\n"
      "END MODEL_INPUT_FILES\n"
      "BEGIN MODEL_OUTPUT_FILES KEYWORDS\n"
      "  MODOUTFILE=a.out INSTRUCTIONFILE=a.ins CATEGORY=observation\n"
      "END MODEL_OUTPUT_FILES\n");
  CapturedOutput out(ctx.units);
  MIO_INI_INPUTFILES(ctx, model_interface, IN, IOUT);
  MIO_INI_OUTPUTFILES(ctx, model_interface, IN, IOUT);
  EXPECT_EQ(out.text(), "");
  // A missing template name is no error at this point; the entry keeps its empty default.
  EXPECT_EQ(model_interface.TEMPLATEFILE, (std::vector<std::string>{""}));
  // The 11 characters of "observation" are cut to the first six.
  EXPECT_EQ(model_interface.CATEGORY, (std::vector<std::string>{"OBSERV"}));
}

TEST_F(ModelFilesTest, EmptyBlocksStop) {
  testing::open_main_input(ctx,
      "BEGIN MODEL_INPUT_FILES KEYWORDS\n"
      "END MODEL_INPUT_FILES\n");
  EXPECT_THROW(MIO_INI_INPUTFILES(ctx, model_interface, IN, IOUT), StopRequest);
  EXPECT_EQ(ctx.ERROR_TEXT, "Error: No model-input files were specified.");

  // The second block is to be read without the units or the error text of the first stop.
  start_again();
  testing::open_main_input(ctx,
      "BEGIN MODEL_OUTPUT_FILES KEYWORDS\n"
      "END MODEL_OUTPUT_FILES\n");
  EXPECT_THROW(MIO_INI_OUTPUTFILES(ctx, model_interface, IN, IOUT), StopRequest);
  EXPECT_EQ(ctx.ERROR_TEXT, "Error: No model-output files were specified.");
}

TEST_F(ModelFilesTest, CategoryRule) {
  const std::vector<std::string> obs = {"OBS"};
  const std::vector<std::string> two = {"OBS", "PRED"};
  EXPECT_EQ(category_number("0", obs), 1);
  EXPECT_EQ(category_number("OBS", obs), 1);
  // The whole word has to match; beginning with an accepted category is not enough.
  EXPECT_EQ(category_number("OBSERV", obs), 0);
  EXPECT_EQ(category_number("PRED", two), 2);
  // With two accepted categories "0" does not say which one is meant, so it is not accepted.
  EXPECT_EQ(category_number("0", two), 0);
}

TEST_F(ModelFilesTest, ArraysAreCopiedOnlyForMatchingSizes) {
  ModelInterfaceTable& mio = model_interface;
  mio.MODINFILE = {"m.in"};
  mio.TEMPLATEFILE = {"m.tpl"};
  mio.MODOUTFILE = {"a.out", "b.out"};
  mio.INSTRUCTIONFILE = {"a.ins", "b.ins"};
  mio.marker_delimiter = {'~', '%'};
  mio.CATEGORY = {"0", "OBS"};
  // Split in two because a hex escape takes in all hex digits that follow: in one literal the "1"
  // would become part of it.
  mio.instructions.text =
      "\x02"
      "1 l1 !a!";
  // The text has 1 + 8 = 9 characters. The first line takes positions 1 to 3 and the second, "l1
  // !a!", positions 4 to 9. The two counts are set by hand because install_instructions, which
  // would derive them, is not used.
  mio.instructions.line_start = {1, 4};
  mio.instructions.total_characters = 9;
  mio.instructions.line_count = 2;
  const ModelInterfaceCounts dims = MIO_INI_DIMS(mio);
  ModelInterfaceTable copies;
  // Starts at a value the routine does not return, so the 0 checked below must have been set by
  // the call.
  int ifail = -1;
  MIO_INI_ARRAYS(mio, ifail, dims, copies);
  EXPECT_EQ(ifail, 0);
  EXPECT_EQ(copies.TEMPLATEFILE, mio.TEMPLATEFILE);
  EXPECT_EQ(copies.marker_delimiter, mio.marker_delimiter);
  EXPECT_EQ(copies.instructions.text, mio.instructions.text);

  ModelInterfaceTable partial;
  ModelInterfaceCounts wrong = dims;
  // Only this count is wrong, 3 against the table's 2. The arrays of the output files must stay
  // empty, while the input files and the instructions are still copied.
  wrong.NMODOUT = 3;
  MIO_INI_ARRAYS(mio, ifail, wrong, partial);
  EXPECT_EQ(ifail, 1);
  EXPECT_TRUE(partial.MODOUTFILE.empty());
  EXPECT_TRUE(partial.CATEGORY.empty());
  EXPECT_EQ(partial.MODINFILE, mio.MODINFILE);
  EXPECT_EQ(partial.instructions.line_start, mio.instructions.line_start);
}

TEST_F(ModelFilesTest, ValueTextsAreAllocatedOnce) {
  int ifail = -1;
  // A refused count must not mark the texts as allocated, or the call with 3 below would do
  // nothing.
  MIO_INI_ALLOC(ctx, model_interface, ifail, 0);
  EXPECT_EQ(ifail, 1);
  EXPECT_EQ(ctx.ERROR_TEXT,
            "Error in subroutine MIO_INI_ALLOC: Variable NPT must be supplied as positive.");
  MIO_INI_ALLOC(ctx, model_interface, ifail, 3);
  EXPECT_EQ(ifail, 0);
  // A mark in the last text, to show that the next call neither clears nor replaces the array.
  model_interface.parameter_value_text[2] = "1.5";
  // Asking for 5 after 3 succeeds but changes nothing: the size stays 3.
  MIO_INI_ALLOC(ctx, model_interface, ifail, 5);
  EXPECT_EQ(ifail, 0);
  EXPECT_EQ(model_interface.parameter_value_text.size(), 3u);
  EXPECT_EQ(model_interface.parameter_value_text[2], "1.5");
}

}  // namespace
}  // namespace kalvorin
