// Every file is converted in memory first; the targets are checked all
// together, and only then is anything written.
#include "importer/import_pst.h"

#include <algorithm>

#include "base/run_context.h"
#include "base/text_util.h"
#include "importer/interface_files.h"
#include "importer/main_input_writer.h"
#include "importer/pst_problem.h"
#include "importer/pst_reader.h"
#include "input/words.h"
#include "platform/units.h"

namespace kalvorin::importer {
namespace {

// Turns a control file into a list of targets, each a path with its whole text, and writes them in
// list order once the conversions and check_targets have passed. Paths named in the control file
// are resolved against its folder by beside, and copies get their names from copy_name. The list
// of sources grows as the problem's files are visited, so check_targets has to run after the last
// covariance matrix was added.
std::string folder_of(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  // The slash stays on the folder so that a file name can be appended directly: "a/b/case.pst"
  // gives "a/b/". A bare "case.pst" gives the empty string, and joined paths then stay relative.
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string last_part(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// PATH as named in the control file, seen from where the importer runs.
std::string beside(const std::string& folder, const std::string& path) {
  // With the folder "run/", "tpl/a.tpl" becomes "run/tpl/a.tpl", while "/data/a.tpl" stays as it
  // is.
  return !path.empty() && path[0] == '/' ? path : folder + path;
}

std::string default_name(const std::string& control_file) {
  std::string name = last_part(control_file);
  // The length test lets a file called just ".pst" keep its name instead of ending up with an
  // empty one. The suffix may be in any case: "Case.PST" gives "Case".
  if (name.size() > 4 && to_lower(name.substr(name.size() - 4)) == ".pst")
    name.resize(name.size() - 4);
  return name;
}

std::string read_text(RunContext& ctx, const std::string& path, const std::string& what) {
  std::string text;
  if (!ctx.env().read_file(path, text)) {
    throw ImportFailure("cannot read the " + what + " \"" + path + "\"");
  }
  return text;
}

struct Target {
  std::string path;  // where it is written
  std::string text;
};

void write_target(RunContext& ctx, const Target& target, bool force) {
  const int unit = UTL_FREEUNIT(ctx, 11, kMaxUnit);
  const FileStatus status = force ? FileStatus::kReplace : FileStatus::kNew;
  // The unit number is tested first, so open is not called with a negative one.
  if (unit < 0 || ctx.units.open(unit, target.path, status, FileAction::kWrite) != 0) {
    throw ImportFailure("cannot write \"" + target.path + "\"");
  }
  const bool written = ctx.units.write_text(unit, target.text);
  // close stands first in the condition, so the unit is released even when the text could not be
  // written. A failing close counts as a failed write.
  if (!ctx.units.close(unit) || !written)
    throw ImportFailure("cannot write \"" + target.path + "\"");
}

// Refuses targets that would replace a file of the problem itself, two
// copies under one name, and (without FORCE) any target that exists.
void check_targets(Env& env, const std::vector<Target>& targets,
                   const std::vector<std::string>& sources, bool force) {
  for (std::size_t i = 0; i < targets.size(); ++i) {
    const std::string& path = targets[i].path;
    // A matrix file named by two groups is refused here, since matrices are added to the targets
    // without the duplicate test that add makes.
    for (std::size_t j = 0; j < i; ++j) {
      if (targets[j].path == path)
        throw ImportFailure("two converted files would both be \"" + path + "\"");
    }
    // Stands before the test of force, so --force does not lift this refusal. A "case.pst" whose
    // model reads "case.in" in the same folder ends here when no other NAME is given.
    if (std::find(sources.begin(), sources.end(), path) != sources.end()) {
      throw ImportFailure("\"" + path +
                          "\" is a file of the problem itself and is never replaced: choose "
                          "another NAME");
    }
  }
  if (force) return;
  for (const Target& target : targets) {
    if (env.file_exists(target.path)) {
      throw ImportFailure("\"" + target.path +
                          "\" exists and is not replaced (give --force to replace the "
                          "converted files)");
    }
  }
}

}  // namespace

// With NAME "new", "tpl/a.tpl" becomes "tpl/new.a.tpl".
std::string copy_name(const std::string& name, const std::string& path) {
  return folder_of(path) + name + "." + last_part(path);
}

ImportResult import_control_file(RunContext& ctx, const ImportRequest& request) {
  const std::string& control = request.control_file;
  const PstProblem problem = read_control_file(read_text(ctx, control, "control file"), control);
  const std::string folder = folder_of(control);
  const std::string name = request.name.empty() ? default_name(control) : request.name;
  // A slash would move the copies out of their folders. The default name is tested as well, so "my
  // case.pst" is refused until a NAME without blanks is given.
  if (name.empty() || name.find('/') != std::string::npos ||
      name.find_first_of(" \t\"'") != std::string::npos) {
    throw ImportFailure("NAME \"" + name +
                        "\" must be a plain file name without blanks, quotes or \"/\"");
  }
  // Handed to write_main_input and also used for the targets below, so both derive a copy's name
  // by one rule.
  const auto copy_of = [&](const std::string& path) { return copy_name(name, path); };

  std::vector<std::string> sources = {control};
  std::vector<Target> targets;
  ImportResult result;
  result.main_input = name + ".in";
  MainInput input = write_main_input(problem, {default_name(control), copy_of});
  targets.push_back({folder + result.main_input, input.text});
  result.warnings = input.warnings;

  // A file named twice is converted once.
  const auto add = [&](const std::string& path, auto convert) {
    const std::string source = beside(folder, path);
    const std::string target = beside(folder, copy_of(path));
    for (const Target& t : targets)
      if (t.path == target) return;
    targets.push_back({target, convert(source)});
  };
  // Model files are neither read nor converted here, but they count as sources so that no copy is
  // written over one.
  for (const PstFilePair& f : problem.templates) {
    sources.push_back(beside(folder, f.model_file));
    sources.push_back(beside(folder, f.interface_file));
  }
  for (const PstFilePair& f : problem.instructions) {
    sources.push_back(beside(folder, f.model_file));
    sources.push_back(beside(folder, f.interface_file));
  }
  std::vector<std::string> parameters;
  for (const PstParameter& p : problem.parameters) parameters.push_back(p.name);
  for (const PstFilePair& f : problem.templates) {
    // The lambda captures by reference, which holds because add calls it before returning and does
    // not keep it. For a duplicate target it is not called, and the file is not read again.
    add(f.interface_file, [&](const std::string& source) {
      return convert_template(read_text(ctx, source, "template file"), source, parameters);
    });
  }
  std::vector<std::string> observations;
  for (const PstObservation& o : problem.observations) observations.push_back(o.name);
  for (const PstFilePair& f : problem.instructions) {
    add(f.interface_file, [&](const std::string& source) {
      return convert_instructions(read_text(ctx, source, "instruction file"), source, observations);
    });
  }
  for (const PstObservationGroup& g : problem.observation_groups) {
    if (g.covfile.empty()) continue;
    const std::string source = beside(folder, g.covfile);
    sources.push_back(source);
    // The order of these members becomes the order of rows and columns in the converted matrix.
    const std::vector<std::string> members = group_members(problem, g.name);
    if (members.empty()) {
      throw ImportFailure(at_line(control, g.line) + ": observation group \"" + g.name +
                          "\" has a COVFILE but no observations");
    }
    const NamedMatrix matrix =
        read_pest_matrix(read_text(ctx, source, "covariance matrix file"), source);
    targets.push_back({beside(folder, copy_of(g.covfile)),
                       complete_matrix_file(matrix, g.name, members, source)});
  }

  check_targets(ctx.env(), targets, sources, request.force);
  for (const Target& target : targets) {
    write_target(ctx, target, request.force);
    result.written.push_back(target.path);
  }
  return result;
}

}  // namespace kalvorin::importer
