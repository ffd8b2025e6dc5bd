// The parallel-run module's tables on the dispatcher's side: the
// configuration from PARALLEL_CONTROL, the runner table and the model
// description every runner receives.
#ifndef KALVORIN_PARALLEL_DISPATCHER_STATE_H_
#define KALVORIN_PARALLEL_DISPATCHER_STATE_H_

#include <memory>
#include <string>
#include <vector>

#include "base/thread_team.h"
#include "input/key_item_list.h"
#include "model/model_interface.h"
#include "model/model_run.h"
#include "parallel/result_read_ahead.h"
#include "parallel/signal_files.h"
#include "platform/clock.h"

namespace kalvorin {

// Runner status codes (negative: given up).
enum RunnerStatusCode : int {
  kNonresponsive = 0,
  kAnnounced = 1,
  kIdle = 2,
  kRunning = 3,
  kReading = 4,
  kNotifiedToStop = 8,
  kTerminated = 9,
  kStoppedError = 10,
  kOverdue = 11,
};

struct RunnerRow {
  std::string RUNNERNAME;  // at most 20 characters
  std::string RUNNERDIR;   // at most 2000 characters, ends in a slash
  double RUNTIME = 10.0;   // expected seconds of one run, adapted
  int RUNNERSTATUS = kNonresponsive;
  int OVERDUECOUNT = 0;
  ClockReading RUNSTART{};     // local date and time the current run was sent
  double run_sent_at = 0.0;    // the same moment on the monotonic clock
  int bad_answers = 0;         // results in a row that could not be read
  bool given_up = false;       // never sent a run again in this job
  std::string path(std::string_view file) const { return signal_path(RUNNERDIR, file); }
};

struct DispatcherState {
  bool PARALLEL = false;
  double WAITRUNNERS = 0.001;
  int VERBOSERUNNER = 3;
  bool AUTOSTOPRUNNERS = true;
  std::string OSDISPATCHER = "WINDOWS";
  std::string OPERATINGSYSTEM;
  double TIMEOUTFACTOR = 3.0;
  std::string RUNRECORD;
  std::string RENAMECMD = "ren   ";  // 6 characters
  std::string run_command;
  std::vector<RunnerRow> runners;
  // The model description every runner receives.
  ModelInterfaceTable model_interface;
  ModelRunSetup run_setup;
  KeyItemListPtr control_block;
  KeyItemListPtr runners_block;
  // Shares the reading of large results; made by the first batch that has
  // them and kept for the job, since a thread start costs as much as a read.
  std::shared_ptr<ThreadTeam> result_team;
  // Converts large results as they appear, for the result phase to take.
  std::shared_ptr<ResultReadAhead> read_ahead;
};

// The status text of the final report, 16 characters.
std::string runner_status_text(int status);

}  // namespace kalvorin

#endif  // KALVORIN_PARALLEL_DISPATCHER_STATE_H_
