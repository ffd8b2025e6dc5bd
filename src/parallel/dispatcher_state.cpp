// The dispatcher's tables and the status texts of its final report.
#include "parallel/dispatcher_state.h"

#include "base/text_util.h"
#include "parallel/signal_files.h"

namespace kalvorin {

// Turns a runner's status code into the text of the final report: codes without a case, such as
// kNonresponsive (0) or the negative ones, keep the initial "Nonresponsive", and fit brings the
// text to 16 characters, so "Terminated" gains six blanks.
std::string runner_status_text(int status) {
  const char* text = "Nonresponsive";
  switch (status) {
    case kAnnounced:
    case kIdle:
    case kReading:
      text = "Active";
      break;
    case kRunning:
      text = "Running model";
      break;
    case 5:
    case 6:
    case 7:
      text = "unused";
      break;
    case kNotifiedToStop:
      text = "Notified to stop";
      break;
    case kTerminated:
      text = "Terminated";
      break;
    case kStoppedError:
      text = "Stopped -- Error";
      break;
    case kOverdue:
      text = "Overdue";
      break;
    default:
      break;
  }
  return fit(text, 16);
}

}  // namespace kalvorin
