// One model run the way the control loop makes it: the blocks are read, the
// model input file is written from its template, a real model process runs
// through the command interpreter, and its output is extracted.
#include <gtest/gtest.h>

#include "base/run_settings.h"
#include "base/stop.h"
#include "model/model_run.h"
#include "model/extraction.h"
#include "model/instruction_set.h"
#include "model/model_commands.h"
#include "model/model_files.h"
#include "model/model_interface.h"
#include "model/template_writer.h"
#include "platform/units.h"
#include "test_util.h"

namespace kalvorin {
namespace {

using testing::read_file;
using testing::write_file;

TEST(ModelRunTest, ModelSeesTheTemplateValuesAndEveryValueIsExtracted) {
  testing::reset_program_state();
  testing::TempDir dir;
  testing::open_main_input(
      "BEGIN MODEL_COMMAND_LINES KEYWORDS\n"
      "  COMMAND='sh model.sh'\n"
      "END MODEL_COMMAND_LINES\n"
      "BEGIN MODEL_INPUT_FILES KEYWORDS\n"
      "  MODINFILE=model.in TEMPLATEFILE=model.tpl\n"
      "END MODEL_INPUT_FILES\n"
      "BEGIN MODEL_OUTPUT_FILES KEYWORDS\n"
      "  MODOUTFILE=model.out INSTRUCTIONFILE=model.ins\n"
      "END MODEL_OUTPUT_FILES\n");
  // The model doubles each of its two inputs and reports them under a title.
  write_file("model.sh",
             "read k s < model.in\n"
             "printf 'RESULTS\\n k2 %s\\n s2 %s\\n' $(echo \"$k * 2\" | bc) "
             "$(echo \"$s * 2\" | bc) > model.out\n");
  write_file("model.tpl", "vtf @\n@K     @ @S   @\n");
  write_file("model.ins", "vif ~\n~RESULTS~\nl1 !dum! !K2!\nl1 w w !s2!\n");
  VERBOSE = 0;
  testing::CapturedOutput out;

  BAS_INI_MODELEXEC(IN, IOUT);
  const std::vector<std::string> names = {"K", "S"};
  int ifail = 0;
  MIO_INI_ALLOC(testing::test_model_interface(), ifail, 2);
  MIO_INI_INPUTFILES(testing::test_model_interface(), IN, IOUT);
  MIO_INI_OUTPUTFILES(testing::test_model_interface(), IN, IOUT);
  std::vector<int> nw;
  MIO_INI_TEMPLATE(testing::test_model_interface(), ifail, 2, names, nw);
  ASSERT_EQ(ifail, 0) << ERROR_TEXT;
  EXPECT_EQ(nw, (std::vector<int>{8, 6}));
  const std::vector<std::string> observations = {"K2", "S2"};
  MIO_INI_INSTRUCT1(testing::test_model_interface(), ifail);
  ASSERT_EQ(ifail, 0) << ERROR_TEXT;
  MIO_INI_INSTRUCTALLOC(testing::test_model_interface(), 2, ifail);
  MIO_INI_INSTRUCTSTORE(testing::test_model_interface(), ifail, 1, {"OBS"});
  ASSERT_EQ(ifail, 0) << ERROR_TEXT;

  for (double k : {1.0 / 3.0, 25.0}) {
    std::vector<double> values = {k, 0.125};
    MIO_ADA_WRITEMODELINPUT(testing::test_model_interface(), ifail, names, 0, nw, 0, values);
    ASSERT_EQ(ifail, 0) << ERROR_TEXT;
    int icommand = 0;
    BAS_EXE_SELECT(IOUT, "FORWARD", icommand);
    BAS_EXE_RUN(icommand, -1);
    std::vector<double> simulated = {0, 0};
    std::string instruction;
    MIO_EXT(testing::test_model_interface(), ifail, IOUT, 1, 2, observations, {true}, simulated, instruction);
    ASSERT_EQ(ifail, 0) << ERROR_TEXT << " [" << instruction << "]";
    // The model read the written texts: the values the program goes on with.
    EXPECT_DOUBLE_EQ(simulated[0], 2 * values[0]) << read_file("model.in");
    EXPECT_DOUBLE_EQ(simulated[1], 2 * values[1]);
  }
  EXPECT_EQ(read_file("model.in"), "25.00000 .12500\n");
  testing::reset_program_state();
}

}  // namespace
}  // namespace kalvorin
