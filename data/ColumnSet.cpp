#include "data/ColumnSet.h"

#include <algorithm>
#include <numeric>

namespace data {

namespace {

// Not std::tolower: its answer depends on the global locale.
char FLower(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Orders as the names' lower-case forms would, without making them.
bool FBeforeNoCase(std::string_view pLeft, std::string_view pRight) noexcept {
  const std::size_t vCommon = std::min(pLeft.size(), pRight.size());
  for (std::size_t i = 0; i < vCommon; ++i) {
    const auto a = static_cast<unsigned char>(FLower(pLeft[i]));
    const auto b = static_cast<unsigned char>(FLower(pRight[i]));
    if (a != b) return a < b;
  }
  return pLeft.size() < pRight.size();
}

}  // namespace

TColumnSet::TColumnSet(std::vector<TColumnInfo> pColumns) : vColumns(std::move(pColumns)), vByName(vColumns.size()) {
  std::iota(vByName.begin(), vByName.end(), std::size_t{0});
  std::stable_sort(vByName.begin(), vByName.end(), [this](std::size_t a, std::size_t b) {
    return FBeforeNoCase(vColumns[a].vName, vColumns[b].vName);
  });
}

std::optional<std::size_t> TColumnSet::FIndex(std::string_view pName) const noexcept {
  const auto vFound = std::lower_bound(vByName.begin(), vByName.end(), pName, [this](std::size_t i, std::string_view n) {
    return FBeforeNoCase(vColumns[i].vName, n);
  });
  if (vFound == vByName.end() || FBeforeNoCase(pName, vColumns[*vFound].vName)) return std::nullopt;
  return *vFound;
}

}  // namespace data
