// A PEST control file as read, before it is turned into a main input file:
// the sections the conversion uses, each item with the line it stood on.
#ifndef KALVORIN_IMPORTER_PST_PROBLEM_H_
#define KALVORIN_IMPORTER_PST_PROBLEM_H_

#include <stdexcept>
#include <string>
#include <vector>

namespace kalvorin::importer {

// A control file, template, instruction or matrix file that cannot be read
// or converted exactly. The text names the file and the line.
class ImportFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "case.pst line 12", how every message names a place.
std::string at_line(const std::string& file, long line);

struct PstParameterGroup {
  std::string name;
  std::string inctyp;  // relative, absolute, rel_to_max (lower case)
  double derinc = 0.0;
  double derinclb = 0.0;
  std::string forcen;  // always_1, always_2, always_3, switch, ...
  double derincmul = 1.0;
  std::string dermthd;  // parabolic, outside_pts, best_fit, ...
  bool split_given = false;
  long line = 0;
};

struct PstParameter {
  std::string name;
  std::string partrans;  // none, log, fixed, tied (lower case)
  double value = 0.0;
  double lower = 0.0;
  double upper = 0.0;
  std::string group;  // "none" is allowed for fixed and tied parameters
  double scale = 1.0;
  double offset = 0.0;
  int dercom = 1;
  std::string parent;  // the parameter it is tied to
  long line = 0;
  long tie_line = 0;
  bool adjustable() const { return partrans == "none" || partrans == "log"; }
};

struct PstObservationGroup {
  std::string name;
  std::string covfile;  // empty: uncorrelated
  bool gtarg_given = false;
  long line = 0;
};

struct PstObservation {
  std::string name;
  double value = 0.0;
  double weight = 0.0;
  std::string group;
  long line = 0;
};

// A template with its model input file, or an instruction file with its
// model output file.
struct PstFilePair {
  std::string interface_file;
  std::string model_file;
  long line = 0;
};

struct PstCommand {
  std::string text;
  long line = 0;
};

// Something of the control file that a sensitivity run has no use for.
struct LeftOut {
  std::string what;
  long first_line = 0;
  long last_line = 0;
};

struct PstProblem {
  std::string file;  // the control file as the user named it
  std::string precis = "single";
  std::string dpoint = "point";
  long settings_line = 0;  // the line of NTPLFLE ... DPOINT
  std::vector<PstParameterGroup> parameter_groups;
  std::vector<PstParameter> parameters;
  std::vector<PstObservationGroup> observation_groups;
  std::vector<PstObservation> observations;
  std::vector<PstCommand> commands;
  std::vector<PstFilePair> templates;
  std::vector<PstFilePair> instructions;
  std::vector<LeftOut> left_out;
};

}  // namespace kalvorin::importer

#endif  // KALVORIN_IMPORTER_PST_PROBLEM_H_
