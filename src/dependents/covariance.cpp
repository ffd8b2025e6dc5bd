// The assembly of the variance-covariance matrix of the used observations.
#include "dependents/covariance.h"

#include <string>

#include "base/run_settings.h"
#include "base/stop.h"
#include "base/text_util.h"
#include "input/number_format.h"
#include "platform/output.h"

namespace kalvorin {

namespace {

// Joins BLOCKS into one block-diagonal matrix. Pairs are joined level by
// level, so every stored entry is copied only about log2(blocks) times.
void join_blocks(RunContext& ctx, std::vector<CDMATRIX>& blocks, CDMATRIX& vc) {
  // BLOCKS must hold at least one matrix, since front() of an empty vector is undefined;
  // UTL_COVMAT returns before this call when there is none.
  if (blocks.size() == 1) {
    UTL_COPYCDMATRIX(vc, blocks.front());
    return;
  }
  while (blocks.size() > 1) {
    // The size is rounded up to leave a place for an unpaired block: five blocks become three,
    // then two, then one.
    std::vector<CDMATRIX> joined((blocks.size() + 1) / 2);
    for (std::size_t i = 0; i + 1 < blocks.size(); i += 2) {
      UTL_COMBINESQMATRIX(ctx, blocks[i], blocks[i + 1], joined[i / 2]);
      UTL_DESTROYCDMATRIX(blocks[i]);
      UTL_DESTROYCDMATRIX(blocks[i + 1]);
    }
    // The odd block moves up a level unjoined and stays last, so the order along the diagonal is
    // still that of the observations.
    if (blocks.size() % 2 == 1) joined.back() = std::move(blocks.back());
    blocks = std::move(joined);
  }
  vc = std::move(blocks.front());
}

}  // namespace

// One pass cuts the rows into runs, and each run gives one diagonal block. Neighbouring correlated
// rows of the same group form a run, as do neighbouring uncorrelated rows whatever their groups.
// Two uncorrelated rows, three of a correlated group and one more uncorrelated give blocks of
// order 2, 3 and 1.
CDMATRIX UTL_COVMAT(RunContext& ctx, int iout, const std::vector<DependentGroup>& groups,
                    const std::vector<CDMATRIX>& covmats, const std::vector<DependentRow>& deps) {
  const int ndep = static_cast<int>(deps.size());
  const GroupFinder finder(groups);
  std::vector<CDMATRIX> blocks;
  std::vector<bool> matrix_used(covmats.size(), false);
  int first = 0;  // first observation of the open block
  for (int d = 0; d < ndep; ++d) {
    const DependentRow& dep = deps[d];
    const bool last = d + 1 == ndep;
    if (dep.correlated) {
      if (!last && deps[d + 1].correlated && same_upper(deps[d + 1].group, dep.group)) continue;
      const int k = d - first + 1;
      const DependentGroup* group = finder.find(dep.group);
      // An unknown group does not stop the run here: the matrix name is left empty and the search
      // below decides.
      if (!group && ctx.VERBOSE >= 1) {
        write_line(ctx, iout,
                   " WARNING: No match found for group \"" + dep.group + "\" (UTL_COVMAT)");
      }
      const std::string covmatrix = group ? trim_right(group->COVMATRIX) : std::string();
      int im = -1;
      // The first matrix with the name wins, should two share it.
      for (int m = 0; m < static_cast<int>(covmats.size()); ++m) {
        if (trim_right(covmats[m].ARRAYNAME) == covmatrix) {
          im = m;
          break;
        }
      }
      if (im < 0) {
        write_line(ctx, iout,
                   " ERROR: No match found for CovMatrix \"" + covmatrix + "\" (UTL_COVMAT)");
        // This call must not return: im is still -1 and is used as an index right below.
        UTL_STOP(ctx);
      }
      // A second use is only warned about. The matrix is copied again as a separate block, with no
      // covariance between the two runs.
      if (matrix_used[im]) {
        write_line(ctx, iout, "");
        write_line(
            ctx, iout,
            " WARNING: Covariance matrix \"" + covmatrix + "\" is being used more than once");
        write_line(ctx, iout, "   in populating a variance-covariance matrix for all members.");
        write_line(ctx, iout, "   The last member in the group causing the problem is");
        write_line(ctx, iout, "   \"" + dep.name + "\" (UTL_COVMAT)");
      }
      matrix_used[im] = true;
      const CDMATRIX& matrix = covmats[im];
      // The matrix must fit the run, not the whole group. Three members listed as two, another
      // row, then one make a run of 2, which a 3 by 3 matrix fails.
      if (matrix.NR != k || matrix.NC != k) {
        write_line(ctx, iout, "");
        write_line(ctx, iout,
                   " ERROR: Number of contiguous members listed for group \"" + dep.group + "\"");
        write_line(ctx, iout,
                   "   is " + edit_I(k, 6) + ", which is inconsistent with dimension (" +
                       edit_I(matrix.NR, 6) + " by " + edit_I(matrix.NC, 6) + ")");
        write_line(ctx, iout, "   of covariance matrix \"" + covmatrix + "\" (UTL_COVMAT)");
        UTL_STOP(ctx);
      }
      blocks.emplace_back();
      UTL_COPYCDMATRIX(blocks.back(), matrix);
    } else {
      // An uncorrelated run stays open until the next row is correlated or the rows end.
      if (!last && !deps[d + 1].correlated) continue;
      std::vector<double> variances;
      variances.reserve(d - first + 1);
      for (int i = first; i <= d; ++i) variances.push_back(deps[i].variance);
      blocks.emplace_back();
      UTL_VEC2CDMATRIX_D(ctx, static_cast<int>(variances.size()), variances, blocks.back());
    }
    // Reached only when a block was closed; the continue statements above skip it, so first keeps
    // marking where the open run began.
    first = d + 1;
  }
  CDMATRIX vc;
  if (blocks.empty()) {
    // No used observation: an empty matrix of order 0.
    UTL_CONSTRUCTCDMATRIX(ctx, 1, 0, 0, vc);
    return vc;
  }
  join_blocks(ctx, blocks, vc);
  return vc;
}

}  // namespace kalvorin
