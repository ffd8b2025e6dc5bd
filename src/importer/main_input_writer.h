// The main input file of a converted PEST problem, with the warnings for
// what does not keep its meaning.
#ifndef KALVORIN_IMPORTER_MAIN_INPUT_WRITER_H_
#define KALVORIN_IMPORTER_MAIN_INPUT_WRITER_H_

#include <functional>
#include <string>
#include <vector>

#include "importer/pst_problem.h"

namespace kalvorin::importer {

struct MainInputRequest {
  std::string outname;
  // The name under which the main input file names the converted copy of a
  // file that the control file names.
  std::function<std::string(const std::string&)> copy_of;
};

struct MainInput {
  std::string text;
  // One line each, naming the control file's line.
  std::vector<std::string> warnings;
};

// The observations in the order the main input file gives them: the
// control file's order, except that the members of a group with a
// covariance matrix follow one another from the group's first member on.
std::vector<const PstObservation*> observation_order(const PstProblem& problem);

// The members of GROUP in that order.
std::vector<std::string> group_members(const PstProblem& problem, const std::string& group);

MainInput write_main_input(const PstProblem& problem, const MainInputRequest& request);

// TEXT as the value of a keyitem: as it stands, or in quotes when it holds
// a separator. Throws ImportFailure, naming PLACE, for a text that no
// quoting keeps whole.
std::string keyitem_value(const std::string& text, const std::string& place);

}  // namespace kalvorin::importer

#endif  // KALVORIN_IMPORTER_MAIN_INPUT_WRITER_H_
