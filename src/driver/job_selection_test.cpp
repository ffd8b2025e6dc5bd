/*
 * Drives MAIN_NEXT_JOB through the standard job list without making model runs. One test collects
 * the names selected until STOP, with the sensitivity results scripted by the caller. The other
 * starts just after FORWARD and checks the increments, the output file and the console. Both use
 * the small parameter table held by the fixture.
 */
#include "driver/job_selection.h"

#include <gtest/gtest.h>

#include "base/run_settings.h"
#include "base/stop.h"
#include "test_util.h"

namespace kalvorin {
namespace {

using testing::CapturedOutput;

class JobSelectionTest : public testing::ContextTest {
 protected:

  // The jobs selected from the start until STOP, with SENSDONE set after
  // each sensitivity job from SENSDONE_AFTER in turn.
  std::vector<std::string> sequence(bool forward_and_derivatives,
                                    std::vector<bool> sensdone_after) {
    JobState state;
    std::vector<std::string> jobs;
    std::vector<double> increments;
    const JobList list = standard_job_list();
    std::size_t next = 0;
    // The limit of 10 jobs ends the loop should STOP never be selected.
    while (!state.done && jobs.size() < 10) {
      MAIN_NEXT_JOB(ctx, list, IOUT, forward_and_derivatives, state, inputs_,
                    increments);
      jobs.push_back(job_name(list, state.ijob));
      // FORWARD&SENS uses up an entry of SENSDONE_AFTER too, so {false, true} gives its false to
      // FORWARD&SENS and its true to the SENSITIVITY that follows.
      if (jobs.back() == "SENSITIVITY" || jobs.back() == "FORWARD&SENS")
        state.sensdone = next < sensdone_after.size() ? sensdone_after[next++] : true;
    }
    return jobs;
  }

  testing::TempDir dir_;
  // Parameter 2 is not adjustable, so the increments have two entries, for "a" and "c".
  std::vector<int> iptr_ = {1, 3};
  std::vector<std::string> names_ = {"a", "b", "c"};
  std::vector<double> values_ = {2.0, 7.0, -5.0};
  std::vector<double> perturbrat_ = {0.01, 0.01, 0.01};
  std::vector<double> perturbmin_ = {0.0, 0.0, 0.0};
  // Holds pointers to the vectors above, so a test that changes one of them changes what the next
  // selection sees.
  PerturbationInputs inputs_{&iptr_, &names_, &values_, &perturbrat_, &perturbmin_};
};

TEST_F(JobSelectionTest, JobSequences) {
  CapturedOutput out(ctx.units);
  EXPECT_EQ(sequence(false, {true}),
            (std::vector<std::string>{"FORWARD", "SENSITIVITY", "STOP"}));
  // A model-calculated job that leaves perturbation parameters is repeated.
  EXPECT_EQ(sequence(false, {false, true}),
            (std::vector<std::string>{"FORWARD", "SENSITIVITY", "SENSITIVITY", "STOP"}));
  EXPECT_EQ(sequence(true, {false, true}),
            (std::vector<std::string>{"FORWARD&SENS", "SENSITIVITY", "STOP"}));
}

TEST_F(JobSelectionTest, AnnouncesTheJobAndSetsSignedIncrements) {
  perturbmin_[0] = 0.001;
  values_[0] = 0.0;
  ctx.VERBOSE = 2;
  JobState state;
  state.ijob = 1;  // FORWARD just finished
  std::vector<double> increments;
  CapturedOutput out(ctx.units);
  const std::string console = testing::console_of_stop([&] {
    // The selection returns normally, so the lambda throws StopRequest itself to end inside
    // console_of_stop.
    MAIN_NEXT_JOB(ctx, standard_job_list(), IOUT, false, state, inputs_, increments);
    throw StopRequest{};
  });
  EXPECT_EQ(state.ijob, 3);
  ASSERT_EQ(increments.size(), 2u);
  EXPECT_EQ(increments[0], 0.001);  // PERTURBMIN wins over 0.01 x 0
  EXPECT_DOUBLE_EQ(increments[1], -0.05);
  EXPECT_EQ(out.text(),
            "\n Job of current iteration of Control Loop is: SENSITIVITY\n"
            " NOTE: For parameter \"a\", Perturbation increment set to PERTURBMIN value: "
            "0.100E-02\n");
  EXPECT_EQ(console, "\n Job of current iteration of Control Loop is: SENSITIVITY\n");
}

}  // namespace
}  // namespace kalvorin
