// Filters that turn keyitem values of a block into typed variables, group
// defaults, merges, name checks and the echo of a chain.
#ifndef KALVORIN_INPUT_FILTERS_H_
#define KALVORIN_INPUT_FILTERS_H_

#include <string>
#include <string_view>
#include <vector>

#include "base/run_context.h"
#include "input/key_item_list.h"

namespace kalvorin {

// Single-value filters for KEYITEM of entry LIST (from 1); the target keeps
// its value when the entry has no such pair. Failures stop the run.
void UTL_FILTER_I(RunContext& ctx, const KeyItemListPtr& head, int iout, std::string_view keyitem,
                  int& ivar, int list = 1);
void UTL_FILTER_D(RunContext& ctx, const KeyItemListPtr& head, int iout, std::string_view keyitem,
                  double& dvar, int list = 1);
void UTL_FILTER_L(RunContext& ctx, const KeyItemListPtr& head, int iout, std::string_view keyitem,
                  bool& lvar, int list = 1);
// CVAR takes the value cut to CVAR_LENGTH characters.
void UTL_FILTER_C(RunContext& ctx, const KeyItemListPtr& head, int iout, std::string_view keyitem,
                  std::string& cvar, int list = 1, std::size_t cvar_length = kValueLength);

// The column a list filter reads: KEYITEM of every entry into an array of
// NDIM elements, entry FIRSTLIST+k to element START+k (both from 1); text
// values cut to LENGTH.
struct ListColumn {
  std::string_view keyitem;
  int ndim = 0;
  int start = 1;
  int firstlist = 1;
  std::size_t length = kValueLength;
};

// What a list filter counts: NERR the values that do not convert (each
// written to IOUT; only numbers can fail), NOVERFLOW the entries beyond the
// array.
struct FilterCounts {
  int nerr = 0;
  int noverflow = 0;
};

// List filters: COLUMN of every entry into ARRAY.
FilterCounts UTL_FILTERLIST_I(RunContext& ctx, const KeyItemListPtr& head, int iout,
                              const ListColumn& column, std::vector<int>& iarray);
FilterCounts UTL_FILTERLIST_D(RunContext& ctx, const KeyItemListPtr& head, int iout,
                              const ListColumn& column, std::vector<double>& darray);
FilterCounts UTL_FILTERLIST_L(RunContext& ctx, const KeyItemListPtr& head, const ListColumn& column,
                              std::vector<bool>& larray);
FilterCounts UTL_FILTERLIST_C(RunContext& ctx, const KeyItemListPtr& head, const ListColumn& column,
                              std::vector<std::string>& carray);

// Inserts the pairs of each item's group entry after the item's first pair.
void UTL_GROUPLIST(RunContext& ctx, std::string_view defgroup, const KeyItemListPtr& grouphead,
                   int iout, const KeyItemListPtr& itemhead, int ngroups, int nitems);

// Links the pairs of each source entry behind the target entry of the same
// first value.
void UTL_MERGELIST(RunContext& ctx, std::string_view targetlabel, std::string_view sourcelabel,
                   const KeyItemListPtr& targethead, const KeyItemListPtr& sourcehead, int iout);

// A letter, then letters, digits and the characters _.:&#@ (no blanks).
bool complies_with_naming_rule(std::string_view name);

// Shifts each name left and stops after reporting every name that breaks
// the naming rule.
void UTL_CHECK_NAMES(RunContext& ctx, int iout, int n, std::vector<std::string>& names);

// MODE "lo" or "hi"; anything else is a programming error.
void UTL_CASETRANS(RunContext& ctx, std::string& text, std::string_view mode);

// Looks for NAME (turned to upper case in place) among the first N NAMES,
// starting at IHINT; NOTFOUND 0 when found (IHINT its index), else 1.
void UTL_FINDNAME(int& notfound, int n, int& ihint, const std::vector<std::string>& names,
                  std::string& name);

// Echo of every entry of the chain.
void UTL_WRITELIST(RunContext& ctx, const KeyItemListPtr& head, int iout);

}  // namespace kalvorin

#endif  // KALVORIN_INPUT_FILTERS_H_
