#include "data/ColumnSet.h"

namespace data {

namespace {

// Not std::tolower: its answer depends on the global locale.
char FLower(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// FNV-1a over the name with ASCII letters folded to lower case.
std::uint64_t FNameKey(std::string_view pName) noexcept {
  std::uint64_t vKey = 14695981039346656037ULL;
  for (const char c : pName) vKey = (vKey ^ static_cast<unsigned char>(FLower(c))) * 1099511628211ULL;
  return vKey;
}

bool FSameNoCase(std::string_view pLeft, std::string_view pRight) noexcept {
  if (pLeft.size() != pRight.size()) return false;
  for (std::size_t i = 0; i < pLeft.size(); ++i)
    if (FLower(pLeft[i]) != FLower(pRight[i])) return false;
  return true;
}

}  // namespace

TColumnSet::TColumnSet(std::vector<TColumnInfo> pColumns) : vColumns(std::move(pColumns)) {
  vKeys.reserve(vColumns.size());
  for (const TColumnInfo& vColumn : vColumns) vKeys.push_back(FNameKey(vColumn.vName));
}

std::optional<std::size_t> TColumnSet::FIndex(std::string_view pName) const noexcept {
  const std::uint64_t vKey = FNameKey(pName);
  // In select list order, so of equal names the first answers.
  for (std::size_t i = 0; i < vKeys.size(); ++i)
    if (vKeys[i] == vKey && FSameNoCase(vColumns[i].vName, pName)) return i;
  return std::nullopt;
}

}  // namespace data
