// The control file is read in two steps: its lines are sorted into
// sections, then each section is read against the counts of
// "* control data".
#include "importer/pst_reader.h"

#include <algorithm>
#include <optional>

#include "base/text_util.h"
#include "importer/name_set.h"
#include "importer/pst_sections.h"
#include "input/filters.h"
#include "input/number_reader.h"

namespace kalvorin::importer {
namespace {

// These limits are inclusive, because name() refuses only a longer word: a parameter name of 12
// characters passes and one of 13 fails.
constexpr std::size_t kParameterNameLength = 12;
constexpr std::size_t kGroupNameLength = 12;
constexpr std::size_t kObservationNameLength = 20;

// Reads the items of one section line, each failure naming the line and
// the item that was expected.
class LineItems {
 public:
  // The line is split into words once, here. The file name, the line and the section text are not
  // copied, so they must outlive this object.
  LineItems(const std::string& file, const SectionLine& line, const char* section)
      : file_(file), line_(line), section_(section), words_(split_words(line.text)) {}

  std::size_t size() const { return words_.size(); }
  bool has(std::size_t i) const { return i < words_.size(); }

  // EXPECTED only serves the message. Since fail() does not return, the index is in range below
  // it. The reference returned points into words_ and is valid only as long as this object.
  const std::string& word(std::size_t i, const std::string& expected) const {
    if (!has(i)) fail(expected, "nothing");
    return words_[i];
  }
  std::string lower_word(std::size_t i, const std::string& expected) const {
    return to_lower(word(i, expected));
  }
  // word() has already stopped on a missing item, so quoted(i) can index words_ without a check of
  // its own.
  double real(std::size_t i, const std::string& expected) const {
    double value = 0.0;
    if (!read_real_token(word(i, expected), value)) fail(expected + " (a number)", quoted(i));
    return value;
  }
  // SMALLEST is inclusive. The value is compared only after the token was read as an integer, so
  // "3.5" and a number that is too small end in the same message.
  long long integer(std::size_t i, const std::string& expected, long long smallest) const {
    long long value = 0;
    if (!read_integer_token(word(i, expected), value) || value < smallest) {
      fail(expected + " (an integer of at least " + std::to_string(smallest) + ")", quoted(i));
    }
    return value;
  }
  // One of CHOICES, in any case.
  std::string choice(std::size_t i, const std::string& expected,
                     const std::vector<std::string_view>& choices) const {
    // The word is lowered before the search, so CHOICES must be given in lower case. The lowered
    // word is also what is returned, and later tests such as partrans == "tied" depend on that.
    std::string value = lower_word(i, expected);
    if (std::find(choices.begin(), choices.end(), value) != choices.end()) return value;
    std::string list;
    for (std::string_view c : choices) list += (list.empty() ? "" : ", ") + std::string(c);
    fail(expected + " (one of " + list + ")", quoted(i));
  }
  // Checks length and characters but returns the name as it was written, without changing its
  // case.
  std::string name(std::size_t i, const std::string& expected, std::size_t length) const {
    const std::string& value = word(i, expected);
    if (value.size() > length || !complies_with_naming_rule(value)) {
      fail(expected + " (a name of at most " + std::to_string(length) +
               " characters: a letter, then letters, digits or _.:&#@)",
           quoted(i));
    }
    return value;
  }
  // For an item that is absent or cannot be read as what was expected; refuse() is for items that
  // were read but whose values are not accepted. Both are [[noreturn]], which is why choice() can
  // end in a call of fail() without a return statement.
  [[noreturn]] void fail(const std::string& expected, std::string_view found) const {
    throw ImportFailure(at_line(file_, line_.number) + ": expected " + expected +
                        " in \"* " + section_ + "\", found " + std::string(found));
  }
  [[noreturn]] void refuse(const std::string& why) const {
    throw ImportFailure(at_line(file_, line_.number) + ": " + why);
  }

 private:
  // Does no range check: call it only after word(i) has succeeded.
  std::string quoted(std::size_t i) const { return "\"" + words_[i] + "\""; }

  const std::string& file_;
  const SectionLine& line_;
  const char* section_;
  std::vector<std::string> words_;
};

// Throws when SECTION has another number of lines than COUNT says.
void check_count(const std::string& file, const Section& section, std::size_t count,
                 const std::string& what, const std::string& from) {
  if (section.lines.size() == count) return;
  if (section.lines.size() > count) {
    throw ImportFailure(at_line(file, section.lines[count].number) + ": expected " +
                        std::to_string(count) + " " + what + " in \"* " + section.name +
                        "\" (" + from + "), found more");
  }
  // With too few lines the message names end_line, the line just after the section, which is where
  // the next entry was expected.
  throw ImportFailure(at_line(file, section.end_line) + ": expected " + std::to_string(count) +
                      " " + what + " in \"* " + section.name + "\" (" + from + "), found " +
                      std::to_string(section.lines.size()));
}

// The counts that the other sections are checked against. numcom starts at 1 because NUMCOM may be
// absent from its line; counts_line is kept so that later messages can say where a count was
// given.
struct Counts {
  long long npar = 0, nobs = 0, npargp = 0, nprior = 0, nobsgp = 0;
  long long ntplfle = 0, ninsfle = 0, numcom = 1;
  long counts_line = 0;
};

// Must run before the other sections are read: it returns their counts and sets settings_line,
// which later messages quote. Only the first three lines are read item by item.
Counts read_control_data(const std::string& file, const Section& section, PstProblem& problem) {
  const char* name = "control data";
  if (section.lines.size() < 3) {
    throw ImportFailure(at_line(file, section.end_line) +
                        ": expected at least three lines in \"* control data\" (RSTFLE PESTMODE; "
                        "NPAR NOBS NPARGP NPRIOR NOBSGP; NTPLFLE NINSFLE PRECIS DPOINT)");
  }
  LineItems first(file, section.lines[0], name);
  // Called for its check alone; the value is dropped. The second item, PESTMODE, is not looked at.
  first.choice(0, "RSTFLE", {"restart", "norestart"});
  LineItems counts_line(file, section.lines[1], name);
  Counts counts;
  counts.counts_line = section.lines[1].number;
  // The lower limits of 0 or 1 also keep the counts from being negative, so the later casts to
  // std::size_t cannot wrap to huge numbers.
  counts.npar = counts_line.integer(0, "NPAR, the number of parameters", 1);
  counts.nobs = counts_line.integer(1, "NOBS, the number of observations", 1);
  counts.npargp = counts_line.integer(2, "NPARGP, the number of parameter groups", 0);
  counts.nprior = counts_line.integer(3, "NPRIOR, the number of prior information equations", 0);
  counts.nobsgp = counts_line.integer(4, "NOBSGP, the number of observation groups", 1);
  LineItems files(file, section.lines[2], name);
  problem.settings_line = section.lines[2].number;
  counts.ntplfle = files.integer(0, "NTPLFLE, the number of template files", 1);
  counts.ninsfle = files.integer(1, "NINSFLE, the number of instruction files", 1);
  problem.precis = files.choice(2, "PRECIS", {"single", "double"});
  problem.dpoint = files.choice(3, "DPOINT", {"point", "nopoint"});
  // The fifth and sixth items are optional, so has() comes first: without it, integer() would fail
  // on a line that ends after DPOINT.
  if (files.has(4)) counts.numcom = files.integer(4, "NUMCOM, the number of command lines", 1);
  // A JACFILE other than 0 does not stop the reading; it is only recorded among the things left
  // out.
  if (files.has(5) && files.integer(5, "JACFILE", 0) != 0) {
    problem.left_out.push_back({"JACFILE (derivatives written by the model)",
                                section.lines[2].number, section.lines[2].number});
  }
  problem.left_out.push_back({"the estimation settings of \"* control data\" (PESTMODE and "
                              "the lines after NTPLFLE)",
                              section.lines[0].number, section.end_line - 1});
  return counts;
}

// Expects check_count() to have been run on the section. Group names given twice are not caught
// here but in read_parameter_data(), which builds the set of names.
void read_parameter_groups(const std::string& file, const Section& section, PstProblem& problem) {
  for (const SectionLine& line : section.lines) {
    LineItems items(file, line, "parameter groups");
    PstParameterGroup group;
    group.line = line.number;
    group.name = items.name(0, "PARGPNME, the group's name", kGroupNameLength);
    group.inctyp = items.choice(1, "INCTYP", {"relative", "absolute", "rel_to_max"});
    group.derinc = items.real(2, "DERINC");
    group.derinclb = items.real(3, "DERINCLB");
    group.forcen = items.choice(4, "FORCEN",
                                {"always_1", "always_2", "always_3", "switch", "always_5",
                                 "switch_5"});
    group.derincmul = items.real(5, "DERINCMUL");
    group.dermthd = items.choice(
        6, "DERMTHD", {"parabolic", "outside_pts", "best_fit", "minvar", "maxprec"});
    // Only the presence of an eighth item is recorded; neither it nor what follows is read.
    group.split_given = items.has(7);
    // Written as !(x > 0) rather than x <= 0 so that a NaN, for which every ordering comparison is
    // false, would be refused too.
    if (!(group.derinc > 0.0)) items.refuse("DERINC of group \"" + group.name + "\" must be above 0");
    if (group.derinclb < 0.0) items.refuse("DERINCLB of group \"" + group.name + "\" must not be negative");
    if (!(group.derincmul > 0.0)) {
      items.refuse("DERINCMUL of group \"" + group.name + "\" must be above 0");
    }
    problem.parameter_groups.push_back(group);
  }
}

// Checks what one line can show by itself. Repeated names, unknown groups and ties need the other
// lines and are left to read_parameter_data().
PstParameter read_parameter(const std::string& file, const SectionLine& line) {
  LineItems items(file, line, "parameter data");
  PstParameter p;
  p.line = line.number;
  p.name = items.name(0, "PARNME, the parameter's name", kParameterNameLength);
  p.partrans = items.choice(1, "PARTRANS", {"none", "log", "fixed", "tied"});
  // PARCHGLIM must be one of the known words, but it is not stored.
  items.choice(2, "PARCHGLIM", {"relative", "factor", "absolute"});
  p.value = items.real(3, "PARVAL1, the start value");
  p.lower = items.real(4, "PARLBND, the lower bound");
  p.upper = items.real(5, "PARUBND, the upper bound");
  // Read as a plain word, not with name(), since it is looked up among the group names later and
  // those have passed the naming rule already.
  p.group = items.word(6, "PARGP, the parameter's group");
  p.scale = items.real(7, "SCALE");
  p.offset = items.real(8, "OFFSET");
  if (items.has(9)) p.dercom = static_cast<int>(items.integer(9, "DERCOM", 0));
  // Equal bounds are accepted, and in the next test a start value that lies exactly on a bound is
  // as well.
  if (p.lower > p.upper) items.refuse("PARLBND of \"" + p.name + "\" is above its PARUBND");
  if (p.value < p.lower || p.value > p.upper) {
    items.refuse("PARVAL1 of \"" + p.name + "\" lies outside its bounds");
  }
  // PARVAL1 needs no test of its own: it is known to be at least PARLBND by now, so a lower bound
  // above 0 makes it positive too.
  if (p.partrans == "log" && !(p.lower > 0.0)) {
    items.refuse("\"" + p.name + "\" is log-transformed, so its PARLBND must be above 0");
  }
  // The model would see SCALE x value + OFFSET, and the sensitivities would
  // be those of that value: not this problem's.
  if (p.scale != 1.0 || p.offset != 0.0) {
    items.refuse("\"" + p.name + "\" has SCALE " + items.word(7, "") + " and OFFSET " +
                 items.word(8, "") +
                 ": only SCALE 1 and OFFSET 0 convert exactly (the model would see another "
                 "value than the one whose sensitivities are reported); write the value the "
                 "model sees as PARVAL1 instead");
  }
  // Limited to adjustable parameters; for the others a different DERCOM is let through.
  if (p.adjustable() && p.dercom != 1) {
    items.refuse("\"" + p.name + "\" has DERCOM " + std::to_string(p.dercom) +
                 ": only DERCOM 1 converts (every run of the converted problem uses the first "
                 "command line)");
  }
  return p;
}

// Turns the npos of NameSet into an empty optional. Callers use the result as an index into a
// vector of the problem, so names must be inserted into the set in the same order as the entries
// are appended to that vector.
std::optional<std::size_t> find_name(const NameSet& names, std::string_view name) {
  const std::size_t at = names.find(name);
  if (at == std::string::npos) return std::nullopt;
  return at;
}

// The section holds NPAR parameter lines followed by one line for each tied parameter. How many of
// the latter there must be is known only once the former are read, so the count is checked in two
// steps.
void read_parameter_data(const std::string& file, const Section& section, const Counts& counts,
                         PstProblem& problem) {
  const std::string from = "NPAR " + std::to_string(counts.npar) + " on " +
                           at_line(file, counts.counts_line) + ", and a line for each tied parameter";
  const auto npar = static_cast<std::size_t>(counts.npar);
  // Guards the indexing of the first loop. Only a shortage can be judged here, because lines
  // beyond NPAR may be ties.
  if (section.lines.size() < npar) {
    check_count(file, section, npar, "parameter lines", from);
  }
  NameSet names, groups;
  for (const PstParameterGroup& g : problem.parameter_groups) {
    if (find_name(groups, g.name)) {
      throw ImportFailure(at_line(file, g.line) + ": parameter group \"" + g.name + "\" is given twice");
    }
    groups.insert(g.name);
  }
  std::size_t tied = 0;
  for (std::size_t i = 0; i < npar; ++i) {
    PstParameter p = read_parameter(file, section.lines[i]);
    // The line is split a second time just to have refuse() for the checks that involve other
    // lines.
    LineItems items(file, section.lines[i], "parameter data");
    // Must come before the insert below: a repeated name would put the positions in the set out of
    // step with problem.parameters.
    if (find_name(names, p.name)) items.refuse("parameter \"" + p.name + "\" is given twice");
    // A parameter that is not adjustable may name the group "none", which need not be defined.
    const bool may_have_no_group = !p.adjustable() && same_upper(p.group, "none");
    if (!may_have_no_group && !find_name(groups, p.group)) {
      items.refuse("the group \"" + p.group + "\" of \"" + p.name +
                   "\" is not in \"* parameter groups\"");
    }
    if (p.partrans == "tied") ++tied;
    names.insert(p.name);
    problem.parameters.push_back(p);
  }
  // Now the total is exact: two parameters of which one is tied need 2 + 1 = 3 lines. This also
  // covers the indexing of the loop below.
  check_count(file, section, npar + tied, "lines", from);
  for (std::size_t i = npar; i < section.lines.size(); ++i) {
    LineItems items(file, section.lines[i], "parameter data");
    const std::string& child = items.word(0, "PARNME of a tied parameter");
    const std::string& parent = items.word(1, "PARTIED, the parameter it is tied to");
    const std::optional<std::size_t> c = find_name(names, child);
    if (!c || problem.parameters[*c].partrans != "tied") {
      items.refuse("\"" + child + "\" is not a tied parameter");
    }
    // All parameter lines have been read by now, so a parent may stand before or after its child.
    const std::optional<std::size_t> q = find_name(names, parent);
    if (!q || !problem.parameters[*q].adjustable()) {
      items.refuse("\"" + child + "\" is tied to \"" + parent +
                   "\", which is no adjustable parameter");
    }
    PstParameter& p = problem.parameters[*c];
    // Line numbers start at 1, so a tie_line of 0 means that no tie was read yet. As there are as
    // many tie lines as tied parameters, and each names a tied parameter not named before, every
    // tied parameter ends up with exactly one parent.
    if (p.tie_line != 0) items.refuse("the tie of \"" + child + "\" is given twice");
    // Taken from the parameter found rather than from the tie line, so that parent is spelled as
    // on the parent's own line.
    p.parent = problem.parameters[*q].name;
    p.tie_line = section.lines[i].number;
  }
}

void read_observation_groups(const std::string& file, const Section& section, PstProblem& problem) {
  NameSet names;
  for (const SectionLine& line : section.lines) {
    LineItems items(file, line, "observation groups");
    PstObservationGroup g;
    g.line = line.number;
    g.name = items.name(0, "OBGNME, the group's name", kGroupNameLength);
    if (find_name(names, g.name)) items.refuse("observation group \"" + g.name + "\" is given twice");
    // OBGNME [GTARG] [COVFILE]: a lone second item is the target when it is
    // a number.
    double target = 0.0;
    // With three items the second must be a number, but only the fact that it was given is kept,
    // not its value.
    if (items.size() >= 3) {
      g.gtarg_given = true;
      items.real(1, "GTARG");
      g.covfile = items.word(2, "COVFILE");
    } else if (items.size() == 2) {
      // "obs 5.0" therefore gives a target, while "obs cov.dat" gives a covariance file.
      if (read_real_token(items.word(1, ""), target)) {
        g.gtarg_given = true;
      } else {
        g.covfile = items.word(1, "");
      }
    }
    names.insert(g.name);
    problem.observation_groups.push_back(g);
  }
}

void read_observation_data(const std::string& file, const Section& section, PstProblem& problem) {
  NameSet names, groups;
  // Inserted in the order of observation_groups, so that a position found in the set is also the
  // index of the group there.
  for (const PstObservationGroup& g : problem.observation_groups) groups.insert(g.name);
  for (const SectionLine& line : section.lines) {
    LineItems items(file, line, "observation data");
    PstObservation o;
    o.line = line.number;
    o.name = items.name(0, "OBSNME, the observation's name", kObservationNameLength);
    o.value = items.real(1, "OBSVAL, the observed value");
    o.weight = items.real(2, "WEIGHT");
    o.group = items.word(3, "OBGNME, the observation's group");
    if (find_name(names, o.name)) items.refuse("observation \"" + o.name + "\" is given twice");
    const std::optional<std::size_t> g = find_name(groups, o.group);
    if (!g) {
      items.refuse("the group \"" + o.group + "\" of \"" + o.name +
                   "\" is not in \"* observation groups\"");
    }
    // Replaces the spelling of this line by that of the group's own line, so that later
    // comparisons of the two agree.
    o.group = problem.observation_groups[*g].name;
    // A weight enters as its square, the inverse of a variance; a weight of
    // 0 would have none.
    if (!(o.weight > 0.0) && problem.observation_groups[*g].covfile.empty()) {
      // Reached only when the group has no COVFILE; with one, the weight is stored without this
      // test.
      items.refuse("observation \"" + o.name + "\" has WEIGHT " + items.word(2, "") +
                   ": only weights above 0 convert (KALVORIN weights every observation it "
                   "reads); leave the observation out of the problem instead");
    }
    names.insert(o.name);
    problem.observations.push_back(o);
  }
}

// A command is kept as one whole line, trimmed but not split, so its blanks and quotes survive.
void read_commands(const Section& section, PstProblem& problem) {
  for (const SectionLine& line : section.lines) problem.commands.push_back({trim(line.text), line.number});
}

// "TEMPFLE INFLE" and "INSFLE OUTFLE" alike: the interface file first.
PstFilePair read_pair(const std::string& file, const Section& section, const SectionLine& line,
                      const char* first, const char* second) {
  // The section's own name goes into the messages, since the line may come from the combined
  // section or from either of the separate ones. Words after the second are ignored.
  LineItems items(file, line, section.name.c_str());
  PstFilePair pair;
  pair.line = line.number;
  pair.interface_file = items.word(0, first);
  pair.model_file = items.word(1, second);
  return pair;
}

// Serves both layouts: for the combined section the caller passes the same Section twice.
void read_model_files(const std::string& file, const Section& templates,
                      const Section& instructions, const Counts& counts, PstProblem& problem) {
  const std::string from = "NTPLFLE " + std::to_string(counts.ntplfle) + " and NINSFLE " +
                           std::to_string(counts.ninsfle) + " on " + at_line(file, problem.settings_line);
  const auto ntpl = static_cast<std::size_t>(counts.ntplfle);
  const auto nins = static_cast<std::size_t>(counts.ninsfle);
  // Compares addresses, not contents: two separate sections with equal lines still count as two.
  const bool together = &templates == &instructions;
  if (together) {
    // In the combined section nothing marks a line as template or instruction, so only the sum can
    // be checked and position decides: the first NTPLFLE lines are templates.
    check_count(file, templates, ntpl + nins, "lines", from);
  } else {
    check_count(file, templates, ntpl, "template lines", from);
    check_count(file, instructions, nins, "instruction lines", from);
  }
  for (std::size_t i = 0; i < ntpl; ++i) {
    problem.templates.push_back(
        read_pair(file, templates, templates.lines[i], "TEMPFLE", "INFLE"));
  }
  // With one template in a combined section the instructions start at lines[1]; in a section of
  // their own they start at lines[0].
  const std::size_t first = together ? ntpl : 0;
  for (std::size_t i = 0; i < nins; ++i) {
    problem.instructions.push_back(read_pair(file, instructions, instructions.lines[first + i],
                                             "INSFLE", "OUTFLE"));
  }
}

// Prior information equations: a line that begins with "&" continues one.
void note_prior_information(const std::string& file, const Section& section, const Counts& counts,
                            PstProblem& problem) {
  // Only counts the equations; their terms are not read. A line "pi1 ..." followed by "& + ..."
  // makes one.
  long long equations = 0;
  for (const SectionLine& line : section.lines)
    if (trim(line.text).rfind('&', 0) != 0) ++equations;
  if (equations != counts.nprior) {
    // An empty section has no first line to name, so the line after it is used.
    const long where = section.lines.empty() ? section.end_line : section.lines.front().number;
    throw ImportFailure(at_line(file, where) + ": expected " + std::to_string(counts.nprior) +
                        " prior information equations in \"* prior information\" (NPRIOR on " +
                        at_line(file, counts.counts_line) + "), found " +
                        std::to_string(equations));
  }
  // A section without equations leaves nothing to report. Otherwise the range starts at the
  // header, unlike that of the control data settings.
  if (equations > 0) {
    problem.left_out.push_back({std::to_string(equations) + " prior information equation" +
                                    (equations == 1 ? "" : "s"),
                                section.header_line, section.end_line - 1});
  }
}

}  // namespace

std::string at_line(const std::string& file, long line) {
  return file + " line " + std::to_string(line);
}

// Sections are looked up by name, so their order in the file does not matter here, but the order
// of reading does: control data first for the counts, then each kind of group before the data that
// refers to it. The first problem found ends the reading with an exception, so no partly filled
// problem is returned.
PstProblem read_control_file(std::string_view text, const std::string& file) {
  PstProblem problem;
  problem.file = file;
  SectionedFile sections = split_sections(text, file);
  const Section& control = sections.required("control data");
  Counts counts = read_control_data(file, control, problem);

  const Section& groups = sections.required("parameter groups");
  // The section must be present even when NPARGP is 0; it then has to be empty.
  check_count(file, groups, static_cast<std::size_t>(counts.npargp), "parameter groups",
              "NPARGP on " + at_line(file, counts.counts_line));
  read_parameter_groups(file, groups, problem);
  read_parameter_data(file, sections.required("parameter data"), counts, problem);

  const Section& obs_groups = sections.required("observation groups");
  check_count(file, obs_groups, static_cast<std::size_t>(counts.nobsgp), "observation groups",
              "NOBSGP on " + at_line(file, counts.counts_line));
  read_observation_groups(file, obs_groups, problem);
  const Section& observations = sections.required("observation data");
  check_count(file, observations, static_cast<std::size_t>(counts.nobs), "observations",
              "NOBS on " + at_line(file, counts.counts_line));
  read_observation_data(file, observations, problem);

  const Section& commands = sections.required("model command line");
  // Without a NUMCOM item the count is 1, so exactly one command line is expected.
  check_count(file, commands, static_cast<std::size_t>(counts.numcom), "command lines",
              "NUMCOM on " + at_line(file, problem.settings_line));
  read_commands(commands, problem);

  // The combined section wins when it is present. Otherwise both separate ones are needed, and a
  // missing one is reported by required().
  if (const Section* io = sections.find("model input/output")) {
    read_model_files(file, *io, *io, counts, problem);
  } else {
    const Section& input = sections.required("model input");
    read_model_files(file, input, sections.required("model output"), counts, problem);
  }

  if (const Section* prior = sections.find("prior information")) {
    note_prior_information(file, *prior, counts, problem);
  } else if (counts.nprior > 0) {
    // Called for its exception alone: find() has just shown that the section is absent although
    // NPRIOR announces equations.
    sections.required("prior information");
  }
  // Has to follow all the lookups above, since find() is what sets used; run earlier, it would
  // list sections that are still to be read.
  for (const Section& other : sections.sections) {
    if (!other.used) {
      problem.left_out.push_back({"\"* " + other.name + "\"", other.header_line, other.end_line - 1});
    }
  }
  for (const LeftOut& options : sections.option_lines) problem.left_out.push_back(options);
  return problem;
}

}  // namespace kalvorin::importer
