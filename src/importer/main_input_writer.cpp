// Every pair is written as KEY=value without blanks, so that no value that
// holds an equals sign can change how the line is read.
#include "importer/main_input_writer.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "base/text_util.h"
#include "importer/interface_files.h"

namespace kalvorin::importer {
namespace {

// Doubles of the main input file pass through here; std::to_string would cut them to six decimals
// and turn 1e-07 into zero.
std::string number(double value) { return exact_number(value); }

// The two "switch" settings are not central here, so they get forward differences and an increment
// that is not widened.
bool is_central(const PstParameterGroup& g) {
  return g.forcen == "always_2" || g.forcen == "always_3" || g.forcen == "always_5";
}

// The settings of one PARAMETER_GROUPS line: isenmethod 1 asks for forward and 2 for central
// differences, perturbrat is the increment relative to the parameter's value, and perturbmin is
// the smallest increment. A perturbrat of 0 makes perturbmin the whole increment.
struct GroupIncrements {
  int isenmethod = 1;
  double perturbrat = 0.0;
  double perturbmin = 0.0;
};

// Chooses the method from FORCEN first, since that decides whether DERINCMUL applies, and then
// turns INCTYP into a ratio with a lower limit or into a fixed increment. Each change of meaning
// adds a warning, so calling this twice for a group would repeat its warnings.
GroupIncrements convert_group(const PstProblem& problem, const PstParameterGroup& g,
                              std::vector<std::string>& warnings) {
  const std::string place = at_line(problem.file, g.line) + ": parameter group \"" + g.name + "\"";
  GroupIncrements out;
  const bool central = is_central(g);
  out.isenmethod = central ? 2 : 1;
  if (g.forcen == "switch" || g.forcen == "switch_5") {
    warnings.push_back(place + ": FORCEN " + g.forcen +
                       " becomes forward differences; the switch to central differences "
                       "belongs to later estimation iterations, which a sensitivity run has not");
  } else if (g.forcen == "always_3" || g.forcen == "always_5") {
    warnings.push_back(place + ": FORCEN " + g.forcen +
                       " becomes central differences of two perturbed runs");
  }
  // DERMTHD matters only where two perturbed runs are combined; for forward differences it is
  // passed over without a warning.
  if (central && g.dermthd != "outside_pts") {
    warnings.push_back(place + ": DERMTHD " + g.dermthd +
                       " is not kept: the difference of the two perturbed runs is divided by "
                       "their distance (as outside_pts)");
  }
  // Central differences widen the increment by DERINCMUL.
  const double multiplier = central ? g.derincmul : 1.0;
  // Ratio and lower limit are widened together, which keeps their proportion. With DERINC 0.02,
  // DERINCLB 0.001, always_2 and DERINCMUL 1.5 the results are 0.03 and 0.0015.
  if (g.inctyp == "relative") {
    out.perturbrat = g.derinc * multiplier;
    out.perturbmin = g.derinclb * multiplier;
    return out;
  }
  // A fixed increment: no relative part, so the smallest increment is the
  // increment itself.
  double increment = g.derinc;
  if (g.inctyp == "rel_to_max") {
    // Only adjustable members count, by magnitude: start values 3 and -40 beside a fixed 1000 give
    // 40. A group without adjustable members keeps 0, so its increment falls back to DERINCLB.
    double largest = 0.0;
    for (const PstParameter& p : problem.parameters)
      if (p.adjustable() && same_upper(p.group, g.name)) largest = std::max(largest, std::fabs(p.value));
    // DERINCLB is applied before the multiplier. DERINC 0.01 and a largest value of 40 give 0.4; a
    // DERINCLB of 1 raises that to 1, and a DERINCMUL of 2 then makes it 2.
    increment = std::max(g.derinc * largest, g.derinclb);
    warnings.push_back(place + ": INCTYP rel_to_max becomes the fixed increment " +
                       number(increment * multiplier) +
                       " (DERINC times the largest start value of the group" +
                       (central ? ", times DERINCMUL" : "") +
                       "), which holds for the one set of values a sensitivity run perturbs");
  }
  out.perturbmin = increment * multiplier;
  return out;
}

// Joins the settings without a counterpart into one warning. It starts from a copy of the
// problem's own list, so the entries added here leave the problem as it was.
void write_left_out(const PstProblem& problem, std::vector<std::string>& warnings) {
  std::vector<LeftOut> items = problem.left_out;
  if (!problem.parameters.empty()) {
    items.push_back({"PARCHGLIM", problem.parameters.front().line, problem.parameters.back().line});
  }
  for (const PstParameterGroup& g : problem.parameter_groups)
    if (g.split_given) items.push_back({"SPLITTHRESH, SPLITRELDIFF, SPLITACTION", g.line, g.line});
  for (const PstObservationGroup& g : problem.observation_groups)
    if (g.gtarg_given) items.push_back({"GTARG", g.line, g.line});
  std::string list;
  long first = 0;
  for (const LeftOut& item : items) {
    if (first == 0 || item.first_line < first) first = item.first_line;
    const std::string lines = item.first_line >= item.last_line
                                  ? "line " + std::to_string(item.first_line)
                                  : "lines " + std::to_string(item.first_line) + "-" +
                                        std::to_string(item.last_line);
    list += (list.empty() ? "" : "; ") + item.what + " (" + lines + ")";
  }
  warnings.push_back(at_line(problem.file, first) +
                     ": left out, as a sensitivity run has no use for them: " + list);
}

// Adds no quotes. A command text, which usually holds blanks, is therefore passed through
// keyitem_value before it comes here.
void append_pair(std::string& line, const std::string& key, const std::string& value) {
  line += (line.empty() ? "  " : "  ") + key + "=" + value;
}

// One entry per pair: the model file and the converted copy of its
// template or instruction file.
void write_file_block(const PstProblem& problem, const MainInputRequest& request,
                      const std::string& label, const char* model_key, const char* copy_key,
                      const std::vector<PstFilePair>& pairs, std::string& t) {
  t += "BEGIN " + label + "\n";
  for (const PstFilePair& f : pairs) {
    // The place goes along so that a name that cannot be quoted is reported with the control
    // file's line of this pair.
    const std::string place = at_line(problem.file, f.line);
    // The model's own file keeps its name, while the template or instruction file is named by its
    // converted copy, as in MODINFILE=m.in TEMPLATEFILE=conv.m.tpl.
    t += std::string("  ") + model_key + "=" + keyitem_value(f.model_file, place) + "  " +
         copy_key + "=" + keyitem_value(request.copy_of(f.interface_file), place) + "\n";
  }
  t += "END " + label + "\n";
}

}  // namespace

std::string keyitem_value(const std::string& text, const std::string& place) {
  // An odd number of either quote character is refused at once, even where the other kind could
  // enclose the text: "it's" throws.
  const auto count = [&](char c) { return std::count(text.begin(), text.end(), c); };
  // The longest line of the main input file holds the value with its key.
  if (text.empty() || text.size() > 1900 || text.find_first_of("\r\n") != std::string::npos ||
      count('"') % 2 != 0 || count('\'') % 2 != 0) {
    throw ImportFailure(place + ": \"" + text +
                        "\" cannot be written as a value of the main input file (it is empty, "
                        "longer than 1900 characters, or holds an odd number of quote "
                        "characters)");
  }
  if (text.find_first_of(" ,\t\"'=") == std::string::npos) return text;
  // Double quotes are preferred and single ones serve a text that itself holds double quotes: a=b
  // becomes "a=b", and run "a b" becomes 'run "a b"'. With both kinds inside, neither could
  // enclose the text.
  if (text.find('"') == std::string::npos) return "\"" + text + "\"";
  if (text.find('\'') == std::string::npos) return "'" + text + "'";
  throw ImportFailure(place + ": \"" + text +
                      "\" holds both kinds of quote characters and cannot be written as a value "
                      "of the main input file");
}

// The pointers lead into problem.observations, so they hold only while the problem lives and that
// vector is not changed. Each observation appears exactly once: q1, h1, q2, h2 with a matrix for
// the h group come out as q1, h1, h2, q2.
std::vector<const PstObservation*> observation_order(const PstProblem& problem) {
  std::vector<const PstObservation*> order;
  std::set<std::string> gathered;
  for (const PstObservation& o : problem.observations) {
    const PstObservationGroup* group = nullptr;
    for (const PstObservationGroup& g : problem.observation_groups)
      if (g.name == o.group) group = &g;
    // An observation whose group is not listed counts as uncorrelated and keeps its place.
    if (group == nullptr || group->covfile.empty()) {
      // The insertion succeeds only at the group's first member, which brings in all members at
      // once; the later ones find the group gathered and add nothing.
      order.push_back(&o);
    } else if (gathered.insert(o.group).second) {
      for (const PstObservation& member : problem.observations)
        if (member.group == o.group) order.push_back(&member);
    }
  }
  return order;
}

// Filters the same list from which OBSERVATION_DATA is written, so matrix rows laid out by these
// members follow the order of the observations there. An unknown group gives an empty list.
std::vector<std::string> group_members(const PstProblem& problem, const std::string& group) {
  std::vector<std::string> members;
  for (const PstObservation* o : observation_order(problem))
    if (o->group == group) members.push_back(o->name);
  return members;
}

// Builds the text block by block and collects warnings on the way, so their order follows the
// blocks: commands, parameter groups, parameters, settings, and last what was left out. An
// ImportFailure from keyitem_value ends the conversion without a result.
MainInput write_main_input(const PstProblem& problem, const MainInputRequest& request) {
  MainInput out;
  std::string& t = out.text;
  std::vector<std::string>& warnings = out.warnings;
  t += "# Converted by kalvorin-import-pst from " + problem.file + ".\n";
  t += "# Weights became square-root weights (STATFLAG SQRWT), so that the weighted\n"
       "# residuals are the same; see the warnings of the conversion for the rest.\n\n";

  t += "BEGIN CONTROL_DATA\n  OUTNAME=" +
       keyitem_value(request.outname, problem.file) + "\nEND CONTROL_DATA\n\n";

  t += "BEGIN MODEL_COMMAND_LINES\n";
  for (std::size_t i = 0; i < problem.commands.size(); ++i) {
    const PstCommand& c = problem.commands[i];
    std::string line;
    append_pair(line, "COMMAND", keyitem_value(c.text, at_line(problem.file, c.line)));
    append_pair(line, "PURPOSE", "forward");
    append_pair(line, "COMMANDID", "cmd" + std::to_string(i + 1));
    t += line + "\n";
    // The further command lines are still written, as cmd2 and so on, but each gets a warning.
    if (i > 0) {
      warnings.push_back(at_line(problem.file, c.line) + ": command line " + std::to_string(i + 1) +
                         " is never run: every run uses the first command line, as every "
                         "adjustable parameter has DERCOM 1");
    }
  }
  t += "END MODEL_COMMAND_LINES\n\n";

  if (!problem.parameter_groups.empty()) {
    t += "BEGIN PARAMETER_GROUPS\n";
    for (const PstParameterGroup& g : problem.parameter_groups) {
      GroupIncrements inc = convert_group(problem, g, warnings);
      std::string line;
      append_pair(line, "GROUPNAME", g.name);
      append_pair(line, "ISENMETHOD", std::to_string(inc.isenmethod));
      append_pair(line, "PERTURBRAT", number(inc.perturbrat));
      append_pair(line, "PERTURBMIN", number(inc.perturbmin));
      t += line + "\n";
    }
    t += "END PARAMETER_GROUPS\n\n";
  }

  t += "BEGIN PARAMETER_DATA\n";
  for (const PstParameter& p : problem.parameters) {
    std::string line;
    append_pair(line, "PARAMNAME", p.name);
    // "none" marks a parameter without a group and is no group name, so the key is omitted.
    if (!same_upper(p.group, "none")) append_pair(line, "GROUPNAME", p.group);
    append_pair(line, "STARTVALUE", number(p.value));
    append_pair(line, "LOWERBOUND", number(p.lower));
    append_pair(line, "UPPERBOUND", number(p.upper));
    // Fixed and tied parameters both become "no"; a tied one also loses its link to the parent,
    // which is why it alone gets a warning below.
    append_pair(line, "ADJUSTABLE", p.adjustable() ? "yes" : "no");
    append_pair(line, "LN", p.partrans == "log" ? "1" : "0");
    t += line + "\n";
    if (p.partrans == "tied") {
      warnings.push_back(at_line(problem.file, p.line) + ": parameter \"" + p.name +
                         "\" is tied to \"" + p.parent +
                         "\": it becomes not adjustable at its start value, and the tie is not "
                         "kept (its value does not follow \"" + p.parent + "\" when that is perturbed)");
    }
    for (const PstParameterGroup& g : problem.parameter_groups) {
      // Concerns relative increments only. At a start value of -40 and a ratio of 0.01 the step is
      // -0.4, whereas the other increment types have a ratio of 0.
      if (p.adjustable() && p.value < 0.0 && g.inctyp == "relative" && same_upper(g.name, p.group)) {
        warnings.push_back(at_line(problem.file, p.line) + ": parameter \"" + p.name +
                           "\" has a negative start value: its relative increment takes the "
                           "value's sign, so it is perturbed downwards");
      }
    }
  }
  t += "END PARAMETER_DATA\n\n";

  t += "BEGIN OBSERVATION_GROUPS\n";
  for (const PstObservationGroup& g : problem.observation_groups) {
    std::string line;
    append_pair(line, "GROUPNAME", g.name);
    // The matrix goes by the name of its group, the name complete_matrix_file puts on the
    // COMPLETEMATRIX line. The two must agree for the group to find its matrix.
    if (!g.covfile.empty()) append_pair(line, "COVMATRIX", g.name);
    t += line + "\n";
  }
  t += "END OBSERVATION_GROUPS\n\n";

  t += "BEGIN OBSERVATION_DATA\n";
  std::set<std::string> correlated;
  for (const PstObservationGroup& g : problem.observation_groups)
    if (!g.covfile.empty()) correlated.insert(g.name);
  for (const PstObservation* o : observation_order(problem)) {
    std::string line;
    append_pair(line, "OBSNAME", o->name);
    append_pair(line, "OBSVALUE", number(o->value));
    // Members of a group with a matrix get no STATISTIC, as the covariances take the place of
    // their weights.
    if (!correlated.count(o->group)) {
      // The weight is written unchanged and the flag carries the meaning: a weight of 2 stays
      // STATISTIC=2 and is read as a square-root weight.
      append_pair(line, "STATISTIC", number(o->weight));
      append_pair(line, "STATFLAG", "SQRWT");
    }
    append_pair(line, "GROUPNAME", o->group);
    t += line + "\n";
  }
  t += "END OBSERVATION_DATA\n\n";

  // The block is left out altogether when no group has a matrix. Otherwise it names the converted
  // copies, not the files the control file names.
  if (!correlated.empty()) {
    t += "BEGIN MATRIX_FILES\n";
    for (const PstObservationGroup& g : problem.observation_groups) {
      if (g.covfile.empty()) continue;
      t += "  MATRIXFILE=" + keyitem_value(request.copy_of(g.covfile), at_line(problem.file, g.line)) + "\n";
    }
    t += "END MATRIX_FILES\n\n";
  }

  write_file_block(problem, request, "MODEL_INPUT_FILES", "MODINFILE", "TEMPLATEFILE",
                   problem.templates, t);
  t += "\n";
  write_file_block(problem, request, "MODEL_OUTPUT_FILES", "MODOUTFILE", "INSTRUCTIONFILE",
                   problem.instructions, t);

  if (problem.precis == "double") {
    warnings.push_back(at_line(problem.file, problem.settings_line) +
                       ": PRECIS double: parameter values are written with at most 15 "
                       "characters, however wide their spaces in the templates");
  }
  if (problem.dpoint == "nopoint") {
    warnings.push_back(at_line(problem.file, problem.settings_line) +
                       ": DPOINT nopoint: every parameter value is written with its decimal point");
  }
  write_left_out(problem, warnings);
  return out;
}

}  // namespace kalvorin::importer
