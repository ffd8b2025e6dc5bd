// One model run the way the control loop and the runner make it: the blocks
// are read, the model input file is written from its template, a real model
// process runs through the command interpreter, and its output is
// extracted. Also a description installed from the arrays a runner
// receives, which must extract alike.
#include "model/model_run.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/run_settings.h"
#include "base/stop.h"
#include "base/text_util.h"
#include "fake_env.h"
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

class ModelRunTest : public testing::ContextTest {
 protected:

  // Reads the blocks and sets the description up as initialisation does.
  void initialise() {
    testing::open_main_input(ctx,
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
    ctx.VERBOSE = 0;
    commands = BAS_INI_MODELEXEC(ctx, IN, IOUT);
    int ifail = 0;
    MIO_INI_ALLOC(ctx, mio, ifail, 2);
    MIO_INI_INPUTFILES(ctx, mio, IN, IOUT);
    MIO_INI_OUTPUTFILES(ctx, mio, IN, IOUT);
    MIO_INI_TEMPLATE(ctx, mio, ifail, 2, setup.parameter_names, setup.widths);
    ASSERT_EQ(ifail, 0) << ctx.ERROR_TEXT;
    MIO_INI_INSTRUCT1(ctx, mio, ifail);
    ASSERT_EQ(ifail, 0) << ctx.ERROR_TEXT;
    MIO_INI_INSTRUCTALLOC(ctx, mio, 2, ifail);
    MIO_INI_INSTRUCTSTORE(ctx, mio, ifail, 1, {"OBS"});
    ASSERT_EQ(ifail, 0) << ctx.ERROR_TEXT;
  }

  std::string forward_command() {
    return trim_right(BAS_EXE_SELECT(ctx, commands, IOUT, "FORWARD").command);
  }

  testing::TempDir dir;
  ModelCommands commands;
  ModelInterfaceTable mio;
  ModelRunSetup setup{{"K", "S"}, {}, 0, 0, {"K2", "S2"}, {true}, -1, IOUT};
};

TEST_F(ModelRunTest, ModelSeesTheTemplateValuesAndEveryValueIsExtracted) {
  initialise();
  EXPECT_EQ(setup.widths, (std::vector<int>{8, 6}));
  testing::CapturedOutput out(ctx.units);
  for (double k : {1.0 / 3.0, 25.0}) {
    const ModelRunResult result = make_model_run(ctx, mio, setup, {{k, 0.125}, forward_command()});
    ASSERT_EQ(result.stage, ModelRunStage::kDone)
        << ctx.ERROR_TEXT << " [" << result.instruction << "]";
    // The model read the written texts: the values the program goes on with.
    ASSERT_EQ(result.values.size(), 2u);
    EXPECT_DOUBLE_EQ(result.simulated[0], 2 * result.values[0]) << read_file("model.in");
    EXPECT_DOUBLE_EQ(result.simulated[1], 2 * result.values[1]);
  }
  EXPECT_EQ(read_file("model.in"), "25.00000 .12500\n");
}

TEST_F(ModelRunTest, FailuresNameTheirStage) {
  initialise();
  testing::FakeEnv env;
  ctx.set_env(env);
  // A value beyond the single-precision protocol: nothing is written and no
  // command runs.
  ModelRunResult result = make_model_run(ctx, mio, setup, {{1.0e300, 0.125}, "sh model.sh"});
  EXPECT_EQ(result.stage, ModelRunStage::kInputFailed);
  EXPECT_EQ(ctx.ERROR_TEXT,
            "Error writing parameters to model input file(s): exponent of parameter "
            "\"K\" is too large or too small for single precision protocol.");
  EXPECT_FALSE(std::filesystem::exists("model.in"));
  EXPECT_TRUE(env.commands.empty());
  // The model writes nothing: the extraction fails after the retries, and
  // the command was asked for once.
  result = make_model_run(ctx, mio, setup, {{1.0, 0.125}, "sh model.sh", 3, 7});
  EXPECT_EQ(result.stage, ModelRunStage::kExtractionFailed);
  EXPECT_EQ(ctx.ERROR_TEXT,
            "Error reading model output file(s): cannot open model output file "
            "model.out.");
  EXPECT_EQ(env.commands, (std::vector<std::string>{"sh model.sh"}));
  EXPECT_EQ(read_file("model.in"), "1.000000 .12500\n");
}

// The output of the last run goes before the next one runs, so that a model
// that fails cannot leave it to be read as its own.
TEST_F(ModelRunTest, OutputFilesAreDeletedBeforeEveryRun) {
  initialise();
  // Only the real output files: none that the run has read, such as the
  // instruction file, even when it is named as an output as well.
  mio.MODOUTFILE.push_back("model.ins");
  setup.cleared_files = model_output_files_to_clear(ctx, mio);
  EXPECT_EQ(setup.cleared_files, (std::vector<std::string>{"model.out"}));
  testing::FakeEnv env;
  ctx.set_env(env);
  bool output_seen = true;
  env.on_command = [&output_seen](const std::string&) {
    output_seen = std::filesystem::exists("model.out");
    return 1;
  };
  write_file("model.out", "RESULTS\n k2 1\n s2 1\n");
  write_file("derivs.dat", "1\n");
  ModelRunRequest request{{1.0, 0.125}, "sh model.sh"};
  request.derivatives_file = "derivs.dat";
  ModelRunResult result = make_model_run(ctx, mio, setup, request);
  EXPECT_FALSE(output_seen);
  EXPECT_FALSE(std::filesystem::exists("derivs.dat"));
  EXPECT_TRUE(std::filesystem::exists("model.ins"));
  EXPECT_EQ(result.stage, ModelRunStage::kExtractionFailed);
  EXPECT_EQ(result.command_status.number, 1);
  // Missing files are no failure; one that cannot be deleted stops the run
  // before anything is written or run, naming it.
  std::filesystem::create_directories("model.out/held");
  std::filesystem::remove("model.in");
  result = make_model_run(ctx, mio, setup, request);
  EXPECT_EQ(result.stage, ModelRunStage::kInputFailed);
  EXPECT_EQ(ctx.ERROR_TEXT,
            "Cannot delete file model.out before the model run, which must write it again: "
            "Is a directory.");
  EXPECT_FALSE(std::filesystem::exists("model.in"));
  EXPECT_EQ(env.commands.size(), 1u);
}

TEST_F(ModelRunTest, DescriptionInstalledFromTheCopiesRunsAlike) {
  initialise();
  int ifail = 0;
  ModelInterfaceTable copies;
  MIO_INI_ARRAYS(mio, ifail, MIO_INI_DIMS(mio), copies);
  ASSERT_EQ(ifail, 0);
  // What a runner gets: the arrays, then its own template check.
  ModelInterfaceTable runner;
  ASSERT_TRUE(install_model_input_files(runner, copies.MODINFILE, copies.TEMPLATEFILE));
  ASSERT_TRUE(install_model_output_files(runner, copies.MODOUTFILE, copies.INSTRUCTIONFILE,
                                         copies.CATEGORY, copies.marker_delimiter));
  ASSERT_TRUE(
      install_instructions(runner, copies.instructions.text, copies.instructions.line_start));
  MIO_INI_ALLOC(ctx, runner, ifail, 2);
  std::vector<int> widths;
  MIO_INI_TEMPLATE(ctx, runner, ifail, 2, setup.parameter_names, widths);
  ASSERT_EQ(ifail, 0) << ctx.ERROR_TEXT;
  EXPECT_EQ(widths, setup.widths);
  const ModelRunResult result = make_model_run(ctx, runner, setup, {{0.5, 4.0}, forward_command()});
  ASSERT_EQ(result.stage, ModelRunStage::kDone) << ctx.ERROR_TEXT;
  EXPECT_EQ(result.simulated, (std::vector<double>{1.0, 8.0}));

  // Lists of unequal length are refused, leaving the description as it was.
  EXPECT_FALSE(install_model_output_files(runner, {"a", "b"}, {"a.ins"}, {"0", "0"}));
  EXPECT_FALSE(install_instructions(runner, "ab", {1, 5}));
  EXPECT_EQ(runner.MODOUTFILE, copies.MODOUTFILE);
  EXPECT_EQ(runner.instructions.text, copies.instructions.text);
}

}  // namespace
}  // namespace kalvorin
