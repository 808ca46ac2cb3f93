// The columns a prepared statement returns, shared by the prepared form and
// every run of it, with their names ready to be looked up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace data {

struct TColumnInfo {
  std::string vName;  // the select-list name or its alias, as the database gives it
};

class TColumnSet {
 public:
  explicit TColumnSet(std::vector<TColumnInfo> pColumns);

  [[nodiscard]] const std::vector<TColumnInfo>& FColumns() const noexcept { return vColumns; }
  // The column named pName, compared without case (ASCII letters); of
  // equal names the first in the select list.
  [[nodiscard]] std::optional<std::size_t> FIndex(std::string_view pName) const noexcept;

 private:
  std::vector<TColumnInfo> vColumns;
  // A key per column made from its name without case: a lookup compares
  // keys, held side by side, and only a column whose key matches by name.
  std::vector<std::uint64_t> vKeys;
};

}  // namespace data
