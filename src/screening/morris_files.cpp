// The screening's CSV files, through the report's file writer.
#include "screening/morris_files.h"

#include "base/text_util.h"
#include "input/number_format.h"
#include "report/report_file.h"

namespace kalvorin {
namespace {

// Writes the comma first, so a field must already stand on the line.
void append_number(std::string& out, double value) {
  out.push_back(',');
  append_shortest(out, value);
}

// The order must match the mu, mu_star, sigma columns in the headers of both files that use it.
void append_summary(std::string& out, const EffectSummary& s) {
  append_number(out, s.mu);
  append_number(out, s.mu_star);
  append_number(out, s.sigma);
}

}  // namespace

// Trims before adding the suffixes, so that no padding ends up inside a file name.
MorrisFileNames morris_file_names(const std::string& outname_root) {
  const std::string root = trim(outname_root);
  return {root + ".morris.csv", root + ".morris_obs.csv", root + ".morris_design.csv"};
}

// OBJECTIVE is read at output 0 only. A first pass collects every mu_star, because a rank depends
// on all parameters and has to be known before the first row is written.
void write_morris_csv(RunContext& ctx, const std::string& name, const ScreenedNames& names,
                      const EffectTable& objective) {
  const int nadj = static_cast<int>(names.parameters.size());
  std::vector<double> mu_star(names.parameters.size());
  for (int k = 0; k < nadj; ++k)
    mu_star[static_cast<std::size_t>(k)] = objective.summary(k, 0).mu_star;
  const std::vector<int> rank = ranks_largest_first(mu_star);
  ReportFile file(ctx, name);
  std::string& out = file.text();
  out.append("parameter,group,mu,mu_star,sigma,rank\n");
  for (int k = 0; k < nadj; ++k) {
    const auto i = static_cast<std::size_t>(k);
    append_csv_field(out, trim(names.parameters[i]));
    out.push_back(',');
    append_csv_field(out, trim(names.groups[i]));
    append_summary(out, objective.summary(k, 0));
    out.push_back(',');
    out.append(std::to_string(rank[i]));
    out.push_back('\n');
  }
  file.close();
}

// Column j of EFFECTS must belong to observations[j], and the table needs at least that many
// outputs. Rows are grouped by observation, with the parameters in their given order inside each
// group.
void write_morris_obs_csv(RunContext& ctx, const std::string& name, const ScreenedNames& names,
                          const std::vector<std::string>& observations,
                          const EffectTable& effects) {
  const int nadj = static_cast<int>(names.parameters.size());
  // Names are trimmed once here because the inner loop repeats them for every observation.
  std::vector<std::string> parameters;
  for (const std::string& p : names.parameters) parameters.push_back(trim(p));
  ReportFile file(ctx, name);
  std::string& out = file.text();
  out.append("observation,parameter,mu,mu_star,sigma\n");
  for (std::size_t j = 0; j < observations.size(); ++j) {
    const std::string observation = trim(observations[j]);
    for (int k = 0; k < nadj; ++k) {
      append_csv_field(out, observation);
      out.push_back(',');
      append_csv_field(out, parameters[static_cast<std::size_t>(k)]);
      append_summary(out, effects.summary(k, static_cast<int>(j)));
      out.push_back('\n');
    }
    // Checked between observations, so the text can be handed on in portions on a large problem;
    // the reference to it stays in use afterwards.
    file.flush_if_full();
  }
  file.close();
}

// POINTS is called once per trajectory, from 0 upwards, and must return (nadj + 1) * nadj values,
// one row of parameters per point. Only one trajectory's values are held at a time.
void write_morris_design_csv(RunContext& ctx, const std::string& name, const ScreenedNames& names,
                             int trajectories,
                             const std::function<std::vector<double>(int)>& points) {
  const std::size_t nadj = names.parameters.size();
  ReportFile file(ctx, name);
  std::string& out = file.text();
  out.append("trajectory,step");
  for (const std::string& p : names.parameters) {
    out.push_back(',');
    append_csv_field(out, trim(p));
  }
  out.push_back('\n');
  for (int t = 0; t < trajectories; ++t) {
    const std::vector<double> values = points(t);
    // Runs up to and including nadj: step 0 is the starting point, followed by one row for each
    // move.
    for (std::size_t step = 0; step <= nadj; ++step) {
      // Trajectories are numbered from 1 in the file but from 0 in the call to POINTS.
      out.append(std::to_string(t + 1));
      out.push_back(',');
      out.append(std::to_string(step));
      // With 3 parameters, step 2 and k = 1 read values[7].
      for (std::size_t k = 0; k < nadj; ++k) append_number(out, values[step * nadj + k]);
      out.push_back('\n');
    }
    file.flush_if_full();
  }
  file.close();
}

}  // namespace kalvorin
