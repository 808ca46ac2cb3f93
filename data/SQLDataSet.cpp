/*
 * Backs the shared part of every SQL data set: the statement text kept line by line, the
 * translation of ":Name" parameters into "?" markers, the conversions a field offers, and the
 * open, next and close cycle. Each edit of SQL runs vOnChange, which closes the data set and drops
 * the cached translation. The next Open, ExecSQL, Prepare or PSetParam translates the text again.
 * Open sends the translated text with one value per marker, either the value stored under the
 * marker's upper-cased name or null, and then reads rows through the subclass's PAfterExecute and
 * FMoveNext. FieldByName returns a TField that refers to the statement's column and to the current
 * row in vRow.
 */
#include "data/SQLDataSet.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "data/Calendar.h"
#include "data/ValueForms.h"
#include "port/Text.h"

namespace data {

namespace {

// Folds ASCII letters only; other bytes keep their case. Marker names and parameter keys both pass
// through here, so ":id" and ":ID" land on the same key.
std::string FUpper(std::string_view pText) {
  std::string vResult(pText);
  for (char& c : vResult)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return vResult;
}

// A colon followed by any other character, as in "::" or ": ", is not a parameter and is copied as
// text.
bool FIsNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
}

std::string FTwoDigits(int pValue) {
  char vBuffer[16];
  std::snprintf(vBuffer, sizeof vBuffer, "%02d", pValue);
  return vBuffer;
}

std::string FTimeText(const TFieldValue& v) {
  return FTwoDigits(v.vHour) + ":" + FTwoDigits(v.vMinute) + ":" + FTwoDigits(v.vSecond);
}

port::TDateTime FBrokenDown(const TFieldValue& v) {
  port::TDateTime t;
  t.vYear = v.vYear;
  t.vMonth = v.vMonth;
  t.vDay = v.vDay;
  t.vHour = v.vHour;
  t.vMinute = v.vMinute;
  t.vSecond = v.vSecond;
  t.vMillisecond = v.vMillisecond;
  return t;
}

// Exact decimal text of a scaled integer: 1250 with scale -2 is "12.5".
std::string FScaledText(std::int64_t pValue, int pScale, char pSeparator) {
  // Works on the decimal digits of the magnitude instead of dividing, so no rounding can creep in.
  const bool vNegative = pValue < 0;
  // Magnitude as unsigned so that the smallest int64 survives.
  std::uint64_t vMagnitude = vNegative ? 0 - static_cast<std::uint64_t>(pValue) : static_cast<std::uint64_t>(pValue);
  std::string vDigits = std::to_string(vMagnitude);
  std::string vResult;
  if (pScale >= 0) {
    vResult = vDigits;
    // A zero with a positive scale stays "0" instead of becoming "000".
    if (vMagnitude != 0) vResult.append(static_cast<std::size_t>(pScale), '0');
  } else {
    const std::size_t vFraction = static_cast<std::size_t>(-pScale);
    // Pads so at least one integer digit is left: 5 with scale -3 becomes "0005", which splits
    // into "0" and "005" and gives "0.005".
    if (vDigits.size() <= vFraction) vDigits.insert(0, vFraction - vDigits.size() + 1, '0');
    std::string vInt = vDigits.substr(0, vDigits.size() - vFraction);
    std::string vFrac = vDigits.substr(vDigits.size() - vFraction);
    while (!vFrac.empty() && vFrac.back() == '0') vFrac.pop_back();
    vResult = vFrac.empty() ? vInt : vInt + pSeparator + vFrac;
  }
  // The sign is added only for a nonzero magnitude, so no "-0" appears.
  return (vNegative && vMagnitude != 0 ? "-" : "") + vResult;
}

// The general number form: up to 15 significant digits, plain unless the
// number is very large or very small, where it switches to "1.5E20".
std::string FDoubleText(double pValue, char pSeparator) {
  // NaN and infinity are handled first, because FShortestDigits reports them as "0".
  if (std::isnan(pValue)) return "NAN";
  if (std::isinf(pValue)) return pValue < 0 ? "-INF" : "INF";
  // vDigits holds the significant digits, and vExponent is the power of ten of the first digit.
  const TDecimalDigits d = FShortestDigits(pValue);
  if (d.vDigits == "0") return "0";
  std::string vResult = d.vNegative ? "-" : "";
  const int n = static_cast<int>(d.vDigits.size());
  // 1.5e20 has digits "15" and exponent 20, which gives "1.5E20". 1e-6 has exponent -6, which
  // gives "1E-6".
  if (d.vExponent >= 15 || d.vExponent < -5) {
    vResult += d.vDigits[0];
    if (n > 1) vResult += pSeparator + d.vDigits.substr(1);
    vResult += "E" + std::to_string(d.vExponent);
  } else if (d.vExponent < 0) {
    vResult += "0";
    vResult += pSeparator;
    vResult.append(static_cast<std::size_t>(-d.vExponent - 1), '0');
    vResult += d.vDigits;
  } else {
    // 1500 has digits "15" and exponent 3, so it needs 4 integer digits and is padded to "1500".
    // 12.5 has digits "125" and exponent 1, which gives "12" + separator + "5".
    const int vIntDigits = d.vExponent + 1;
    if (n <= vIntDigits) {
      vResult += d.vDigits;
      vResult.append(static_cast<std::size_t>(vIntDigits - n), '0');
    } else {
      vResult += d.vDigits.substr(0, vIntDigits) + pSeparator + d.vDigits.substr(vIntDigits);
    }
  }
  return vResult;
}

double FPow10(int pExponent) { return std::pow(10.0, pExponent); }

// Shared by every TField that reads a column beyond the end of vRow. It lives at namespace scope,
// so the reference that TField keeps stays valid.
const TFieldValue cNullValue{};

}  // namespace

// ---- TSQLText ---------------------------------------------------------------

void TSQLText::Add(const std::string& pLine) {
  // Each change runs vOnChange, which the data set sets so that it closes itself and forgets its
  // translation.
  vLines.push_back(pLine);
  if (vOnChange) vOnChange();
}

// Splits at "\n" and drops one trailing "\r" per line. For example, "a\r\nb\n" gives "a" and "b".
// A final newline adds no empty line, but blank lines in the middle are kept. An empty text leaves
// no lines, so FIsEmpty is true.
void TSQLText::PSetText(const std::string& pText) {
  vLines.clear();
  std::size_t vStart = 0;
  // The "<=" lets the loop read a last line that has no newline after it.
  while (vStart <= pText.size()) {
    const std::size_t vEnd = pText.find('\n', vStart);
    std::string vLine = pText.substr(vStart, vEnd == std::string::npos ? std::string::npos : vEnd - vStart);
    if (!vLine.empty() && vLine.back() == '\r') vLine.pop_back();
    if (vEnd == std::string::npos) {
      if (!vLine.empty()) vLines.push_back(vLine);
      break;
    }
    vLines.push_back(vLine);
    vStart = vEnd + 1;
  }
  if (vOnChange) vOnChange();
}

void TSQLText::Clear() {
  vLines.clear();
  if (vOnChange) vOnChange();
}

// Every line gets a "\n", the last one too, so "a","b" gives "a\nb\n". PSetText reads that back as
// the same two lines.
std::string TSQLText::FText() const {
  std::string vText;
  for (const std::string& vLine : vLines) {
    vText += vLine;
    vText += '\n';
  }
  return vText;
}

// ---- parameters -------------------------------------------------------------

namespace {

// The characters that may start a literal, a quoted name, a comment or a
// parameter: a table, since every character of every statement is asked.
constexpr std::array<bool, 256> cMayStartSpecial = [] {
  // This table only pre-filters. Each branch checks the following character itself, so a lone "-",
  // "/" or ":" ends up copied as plain text.
  std::array<bool, 256> vTable{};
  for (const unsigned char c : std::string_view("'\"-/:")) vTable[c] = true;
  return vTable;
}();

}  // namespace

// Makes a single pass. Each parameter becomes "?", adds one upper-cased entry to vMarkers per
// occurrence, and adds one entry to vDistinctNames per name. For example, "a = :Id or b = :id"
// gives "a = ? or b = ?" with markers "ID","ID" and the single distinct name "Id".
TTranslatedSQL FTranslateParams(std::string_view pSQL) {
  TTranslatedSQL vResult;
  std::string& out = vResult.vText;
  out.reserve(pSQL.size());
  const std::size_t n = pSQL.size();
  std::size_t i = 0;
  while (i < n) {
    const char c = pSQL[i];
    if (c == '\'' || c == '"') {
      // A literal or quoted name runs to its closing quote; a doubled quote
      // stands for itself. A colon inside it is text, not a parameter.
      std::size_t j = i + 1;
      // A quote that is never closed runs to the end of the text and is copied unchanged.
      while (j < n) {
        if (pSQL[j] == c) {
          if (j + 1 < n && pSQL[j + 1] == c) {
            j += 2;
            continue;
          }
          ++j;
          break;
        }
        ++j;
      }
      out.append(pSQL.substr(i, j - i));
      i = j;
    } else if (c == '-' && i + 1 < n && pSQL[i + 1] == '-') {
      // A line comment runs up to the newline but not through it. The newline is then copied as
      // plain text. Without a newline, the comment runs to the end.
      const std::size_t j = std::min(pSQL.find('\n', i), n);
      out.append(pSQL.substr(i, j - i));
      i = j;
    } else if (c == '/' && i + 1 < n && pSQL[i + 1] == '*') {
      const std::size_t vClose = pSQL.find("*/", i + 2);
      const std::size_t j = vClose == std::string_view::npos ? n : vClose + 2;
      out.append(pSQL.substr(i, j - i));
      i = j;
    } else if (c == ':' && i + 1 < n && FIsNameChar(pSQL[i + 1])) {
      std::size_t j = i + 1;
      while (j < n && FIsNameChar(pSQL[j])) ++j;
      const std::string vName(pSQL.substr(i + 1, j - i - 1));
      const std::string vUpper = FUpper(vName);
      vResult.vMarkers.push_back(vUpper);
      // Names are compared without regard to case, and the spelling of the first occurrence is
      // kept.
      if (std::none_of(vResult.vDistinctNames.begin(), vResult.vDistinctNames.end(),
                       [&](const std::string& s) { return port::FSameTextNoCase(s, vName); }))
        vResult.vDistinctNames.push_back(vName);
      out += '?';
      i = j;
    } else {
      // Plain text runs to the next character that may start one of the
      // above: copied whole.
      std::size_t j = i + 1;
      while (j < n && !cMayStartSpecial[static_cast<unsigned char>(pSQL[j])]) ++j;
      out.append(pSQL.substr(i, j - i));
      i = j;
    }
  }
  return vResult;
}

// ---- text form --------------------------------------------------------------

std::string FFieldValueText(const TFieldValue& v, char pSeparator) {
  using K = TFieldValue::TKind;
  switch (v.vKind) {
    case K::Null:
      return {};
    case K::Text:
      return v.vText;
    case K::Integer:
      return FScaledText(v.vInteger, v.vScale, pSeparator);
    case K::Double:
      return FDoubleText(v.vDouble, pSeparator);
    case K::Date:
      return FFormatDate(FBrokenDown(v));
    case K::Timestamp:
      // A time of day of midnight is a plain date.
      if (v.vHour == 0 && v.vMinute == 0 && v.vSecond == 0 && v.vMillisecond == 0) return FFormatDate(FBrokenDown(v));
      return FFormatDate(FBrokenDown(v)) + " " + FTimeText(v);
    case K::Time:
      return FTimeText(v);
  }
  // Reached only for a kind value outside the enumerators.
  return {};
}

// ---- TField -----------------------------------------------------------------

std::string TField::AsString() const { return FFieldValueText(vValue, vSeparator); }

// A scaled integer divides or multiplies by a power of ten: 1250 with scale -2 gives 12.5.
double TField::AsFloat() const {
  using K = TFieldValue::TKind;
  switch (vValue.vKind) {
    case K::Null:
      return 0;
    case K::Integer:
      return vValue.vScale < 0 ? static_cast<double>(vValue.vInteger) / FPow10(-vValue.vScale)
                               : static_cast<double>(vValue.vInteger) * FPow10(vValue.vScale);
    case K::Double:
      return vValue.vDouble;
    case K::Text: {
      std::string vText(port::FTrim(vValue.vText));
      // Turning the host separator into '.' makes both spellings parse. When the separator is
      // already '.', nothing changes.
      std::replace(vText.begin(), vText.end(), vSeparator, '.');
      double vResult = 0;
      const char* vEnd = vText.data() + vText.size();
      auto [vPtr, vError] = std::from_chars(vText.data(), vEnd, vResult);
      // The whole trimmed text must be consumed, so "12abc" raises instead of reading 12.
      if (vText.empty() || vError != std::errc() || vPtr != vEnd)
        throw EDatabaseError("'" + vValue.vText + "' is not a valid floating point value");
      return vResult;
    }
    case K::Date:
    case K::Timestamp:
    case K::Time: {
      // The day number from FDayNumber plus the fraction of the day, so a time of 18:00 adds 0.75.
      const double vDays = static_cast<double>(FDayNumber(vValue.vYear, vValue.vMonth, vValue.vDay));
      const double vTime =
          (vValue.vHour * 3600000.0 + vValue.vMinute * 60000.0 + vValue.vSecond * 1000.0 + vValue.vMillisecond) /
          86400000.0;
      return vDays + vTime;
    }
  }
  return 0;
}

// Text must be a whole int: "12.5" stops at the '.', leaves characters unread and raises. Scale-0
// integers are range-checked directly. Other scales go through AsFloat and rounding.
int TField::AsInteger() const {
  using K = TFieldValue::TKind;
  double vNumber = 0;
  switch (vValue.vKind) {
    case K::Null:
      return 0;
    case K::Text: {
      const std::string vText(port::FTrim(vValue.vText));
      int vResult = 0;
      const char* vEnd = vText.data() + vText.size();
      auto [vPtr, vError] = std::from_chars(vText.data(), vEnd, vResult);
      if (vText.empty() || vError != std::errc() || vPtr != vEnd)
        throw EDatabaseError("'" + vValue.vText + "' is not a valid integer value");
      return vResult;
    }
    case K::Integer:
      if (vValue.vScale == 0) {
        if (vValue.vInteger < std::numeric_limits<int>::min() || vValue.vInteger > std::numeric_limits<int>::max())
          throw EDatabaseError("Value " + std::to_string(vValue.vInteger) + " out of range for an integer");
        return static_cast<int>(vValue.vInteger);
      }
      // 125 with scale -1 reads as 12.5 and then rounds to 12 below.
      vNumber = AsFloat();
      break;
    case K::Double:
      vNumber = vValue.vDouble;
      break;
    default:
      // Date, timestamp and time values cannot be read as integers.
      throw EDatabaseError("Field '" + vColumn.vName + "' cannot be read as an integer");
  }
  // Follows the current rounding mode. The default, to nearest with ties to even, turns 2.5 into 2
  // and 3.5 into 4.
  const double vRounded = std::nearbyint(vNumber);
  // The negated test also sends NaN, which fails both comparisons, to the error.
  if (!(vRounded >= std::numeric_limits<int>::min() && vRounded <= std::numeric_limits<int>::max()))
    throw EDatabaseError("Value " + FDoubleText(vNumber, '.') + " out of range for an integer");
  return static_cast<int>(vRounded);
}

port::TDateTime TField::AsDateTime() const {
  using K = TFieldValue::TKind;
  switch (vValue.vKind) {
    case K::Null: {
      port::TDateTime vDayZero;
      vDayZero.vYear = 1899;
      vDayZero.vMonth = 12;
      vDayZero.vDay = 30;
      return vDayZero;
    }
    case K::Date:
    case K::Timestamp:
    case K::Time:
      return FBrokenDown(vValue);
    case K::Text: {
      // A stored text in the date form the system writes.
      port::TDateTime t;
      const std::string vText(port::FTrim(vValue.vText));
      int vRead = 0;
      // The first %n marks the end of the date. The second overwrites it only when all three time
      // fields were read. Comparing vRead with the length then rejects anything left over. A
      // partial time (4 or 5 fields) is rejected.
      const int vFields = std::sscanf(vText.c_str(), "%2d/%2d/%4d%n %2d:%2d:%2d%n", &t.vDay, &t.vMonth, &t.vYear,
                                      &vRead, &t.vHour, &t.vMinute, &t.vSecond, &vRead);
      if ((vFields == 3 || vFields == 6) && static_cast<std::size_t>(vRead) == vText.size() && t.vMonth >= 1 &&
          t.vMonth <= 12 && t.vDay >= 1 && t.vDay <= 31)
        return t;
      throw EDatabaseError("'" + vValue.vText + "' is not a valid date");
    }
    default:
      throw EDatabaseError("Field '" + vColumn.vName + "' cannot be read as a date");
  }
}

// ---- TCustomSQLDataSet ------------------------------------------------------

TCustomSQLDataSet::TCustomSQLDataSet() {
  // The lambda captures this, so the destructor clears it before the members are torn down.
  SQL.vOnChange = [this] { PTextChanged(); };
}

TCustomSQLDataSet::~TCustomSQLDataSet() {
  // Cleared first so that no change to SQL during destruction calls back into this object.
  SQL.vOnChange = nullptr;
  if (vStatement) vStatement->PClose();
  vStatement.reset();
}

void TCustomSQLDataSet::PSetConnection(TSQLConnection* pConnection) {
  // Re-setting the same connection keeps the open result. Any other connection closes the data set
  // and drops the statement, which was built on the old connection.
  if (pConnection == vConnection) return;
  Close();
  vStatement.reset();
  vConnection = pConnection;
}

void TCustomSQLDataSet::PTextChanged() noexcept {
  // Parameter values in vParamValues survive a text change. Only the translation is dropped, so
  // the next use translates the new text.
  Close();
  vTranslated.reset();
}

void TCustomSQLDataSet::PTranslate() {
  // Caches the translation until the text changes.
  if (!vTranslated) vTranslated = FTranslateParams(SQL.FText());
}

// Translates first so that the name can be checked against the text. The value is stored under the
// upper-cased name, which is how vMarkers spell it.
void TCustomSQLDataSet::PSetParam(const std::string& pName, const std::string& pValue) {
  PTranslate();
  const std::string vUpper = FUpper(pName);
  const auto& vNames = vTranslated->vDistinctNames;
  if (std::none_of(vNames.begin(), vNames.end(), [&](const std::string& s) { return port::FSameTextNoCase(s, pName); }))
    throw EDatabaseError("Parameter '" + pName + "' not found");
  vParamValues[vUpper] = pValue;
}

// Needs vTranslated set; every caller translates first. Yields one entry per marker, in marker
// order, pointing into vParamValues, or nullptr for a name never set. The pointers hold only while
// vParamValues is unchanged.
TSQLStatement::TParamValues TCustomSQLDataSet::FParamValues() const {
  TSQLStatement::TParamValues vValues;
  for (const std::string& vMarker : vTranslated->vMarkers) {
    auto vFound = vParamValues.find(vMarker);
    vValues.push_back(vFound == vParamValues.end() ? nullptr : &vFound->second);
  }
  return vValues;
}

TSQLStatement& TCustomSQLDataSet::FStatement() {
  if (!vConnection) throw EDatabaseError("Missing connection");
  // Built once per connection and reused by Open, ExecSQL and Prepare. PSetConnection drops it.
  if (!vStatement) {
    vStatement = std::make_unique<TSQLStatement>(*vConnection);
    vStatement->PSetOnRelease([this] { PStatementReleased(); });
  }
  return *vStatement;
}

std::string TCustomSQLDataSet::FStatementText() const { return vTranslated ? vTranslated->vText : std::string(); }

void TCustomSQLDataSet::Open() {
  // vActive is set before PAfterExecute so the subclass sees an open data set. Any exception from
  // it or from the first FMoveNext closes the data set again and is rethrown. An empty result
  // leaves Eof true at once.
  if (vActive) return;
  PTranslate();
  if (SQL.FIsEmpty()) throw EDatabaseError("No SQL statement");
  TSQLStatement& vRunner = FStatement();
  vRunner.POpen(vTranslated->vText, FParamValues());
  vActive = true;
  vRowCount = 0;
  vRow.clear();
  try {
    PAfterExecute();
    vEof = !FMoveNext();
  } catch (...) {
    Close();
    throw;
  }
}

void TCustomSQLDataSet::ExecSQL() {
  // Closes first because the run reuses the same statement as the open result.
  Close();
  PTranslate();
  if (SQL.FIsEmpty()) throw EDatabaseError("No SQL statement");
  FStatement().PExec(vTranslated->vText, FParamValues());
}

void TCustomSQLDataSet::Prepare() {
  Close();
  PTranslate();
  if (SQL.FIsEmpty()) throw EDatabaseError("No SQL statement");
  FStatement().PPrepareOnly(vTranslated->vText);
}

void TCustomSQLDataSet::Close() noexcept {
  // PMarkClosed resets the row state and runs the subclass's PAfterClose hook.
  if (vStatement) vStatement->PClose();
  PMarkClosed();
}

void TCustomSQLDataSet::PMarkClosed() noexcept {
  vActive = false;
  vEof = true;
  vRowCount = 0;
  vRow.clear();
  PAfterClose();
}

void TCustomSQLDataSet::Next() {
  // At the end this does nothing, so the last row read stays in vRow.
  if (!vActive || vEof) return;
  vEof = !FMoveNext();
}

std::optional<std::size_t> TCustomSQLDataSet::FColumnIndex(std::string_view pName) const noexcept {
  if (!vActive || !vStatement) return std::nullopt;
  return vStatement->FColumnIndex(pName);
}

bool TCustomSQLDataSet::FHasField(std::string_view pName) const noexcept { return FColumnIndex(pName).has_value(); }

std::vector<std::string> TCustomSQLDataSet::FFieldNames() const {
  std::vector<std::string> vNames;
  if (vActive && vStatement)
    for (const TColumnInfo& c : vStatement->FColumns()) vNames.push_back(c.vName);
  return vNames;
}

// Uses the connection's decimal separator, or '.' when there is none. The TField refers to the
// statement's column and to an element of vRow, so it stays valid only until the row or statement
// changes.
TField TCustomSQLDataSet::FieldByName(std::string_view pName) const {
  if (!vActive) throw EDatabaseError("Cannot read field '" + std::string(pName) + "': the query is not open");
  const auto vIndex = FColumnIndex(pName);
  if (!vIndex) throw EDatabaseError("Field '" + std::string(pName) + "' not found");
  const TColumnInfo& vColumn = vStatement->FColumns()[*vIndex];
  // An empty result reads as NULL; past the last row the last row stays.
  const char vSeparator = vConnection != nullptr ? vConnection->FDecimalSeparator() : '.';
  if (*vIndex >= vRow.size()) return TField(vColumn, cNullValue, vSeparator);
  return TField(vColumn, vRow[*vIndex], vSeparator);
}

}  // namespace data
