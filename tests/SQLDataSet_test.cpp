// The query objects against a real embedded dialect-1 database: named
// parameters, dialect-1 constants, the text forms and NULL rules of each
// column type, column lookup, reopening and statements without rows.
#include "data/SQLDataSet.h"

#include <gtest/gtest.h>

#include <memory>

#include "data/SQLQuery.h"
#include "data/SimpleDataSet.h"
#include "port/MemEnv.h"
#include "support/FirebirdFixture.h"

namespace {

using data::EDatabaseError;
using data::TSimpleDataSet;
using data::TSQLConnection;
using data::TSQLQuery;

// Row 1 fills every column, row 2 only ID so the rest are NULL, row 3 a date with a time and a
// large double; "ab" in double quotes is a dialect-1 string, and the string concatenation splices
// the single byte \xE9 into the VC value.
const char* const cSchema = R"(
CREATE TABLE V (
  ID INTEGER NOT NULL,
  N NUMERIC(15,2),
  N3 NUMERIC(9,3),
  DP DOUBLE PRECISION,
  I INTEGER,
  S SMALLINT,
  C CHAR(6),
  VC VARCHAR(20),
  D DATE);
INSERT INTO V VALUES (1, 1234.5, -12.345, 0.1, -42, 7, "ab", 'Caf)" "\xE9" R"(', '2024-03-05');
INSERT INTO V (ID) VALUES (2);
INSERT INTO V (ID, D, DP) VALUES (3, '2024-03-05 14:07:31', 1.0E20);
)";

// Puts pSeparator in place of every point: ("-12.345", ',') gives "-12,345".
std::string FDecimal(const std::string& pText, char pSeparator) {
  std::string vResult = pText;
  for (char& c : vResult)
    if (c == '.') c = pSeparator;
  return vResult;
}

// One database serves the whole suite, so rows changed by one test are seen by the others; each
// test gets its own connection and host.
class SQLDataSetTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { vDatabase = std::make_unique<testsupport::TTempDatabase>(cSchema); }
  static void TearDownTestSuite() { vDatabase.reset(); }

  // Runs before each test, so the connection names the database and the host before any query
  // opens.
  void SetUp() override {
    vConnection.PSetParam("Database", vDatabase->FPath());
    // The host's number settings, such as the decimal separator the tests change, come from vHost.
    vConnection.PSetHost(vHost);
  }

  // A new query bound to the fixture's connection; SQL.Add appends one line, which the error test
  // shows ends with a newline.
  std::unique_ptr<TSQLQuery> FQuery(const std::string& pSQL) {
    auto vQuery = std::make_unique<TSQLQuery>();
    vQuery->PSetConnection(&vConnection);
    vQuery->SQL.Add(pSQL);
    return vQuery;
  }

  static std::unique_ptr<testsupport::TTempDatabase> vDatabase;
  port::TMemEnv vHost;  // the host's number settings
  TSQLConnection vConnection;
};

std::unique_ptr<testsupport::TTempDatabase> SQLDataSetTest::vDatabase;

// Markers outside quotes and comments become "?" and are listed in order, upper-cased; an
// unterminated literal keeps the rest unchanged, and a colon followed by a space is no marker.
TEST(TranslateParams, MarkersOutsideLiteralsAndComments) {
  struct {
    const char* vSQL;
    const char* vText;
    std::vector<std::string> vMarkers;
  } const cCases[] = {
      {"select * from t where a = :PA and b = :pa", "select * from t where a = ? and b = ?", {"PA", "PA"}},
      {"x = :P1, y = :Q_2$", "x = ?, y = ?", {"P1", "Q_2$"}},
      {"select ':no' from t where a = :A", "select ':no' from t where a = ?", {"A"}},
      {"select \":no\" from t", "select \":no\" from t", {}},
      {"select 'it''s :no' from t where a=:A", "select 'it''s :no' from t where a=?", {"A"}},
      {"a = :A -- :no\n and b = :B", "a = ? -- :no\n and b = ?", {"A", "B"}},
      {"a = :A /* :no */ and b = :B", "a = ? /* :no */ and b = ?", {"A", "B"}},
      {"a = 'open :no", "a = 'open :no", {}},
      {"a = : b", "a = : b", {}},
  };
  for (const auto& c : cCases) {
    const data::TTranslatedSQL t = data::FTranslateParams(c.vSQL);
    EXPECT_EQ(t.vText, c.vText) << c.vSQL;
    EXPECT_EQ(t.vMarkers, c.vMarkers) << c.vSQL;
  }
  // Distinct names compare without regard to case and keep the first spelling: "Pa" and "PA" give
  // "Pa", then "Pb".
  EXPECT_EQ(data::FTranslateParams("a=:Pa or b=:PA or c=:Pb").vDistinctNames,
            (std::vector<std::string>{"Pa", "Pb"}));
}

TEST_F(SQLDataSetTest, RepeatedParameterGetsOneValueWithoutRegardToCase) {
  // Both markers are one parameter, so the single value "1" bounds ID to 1..1 and the count is 1.
  auto q = FQuery("select count(*) as N from V where ID >= :PId and ID <= :PID");
  q->PSetParam("pid", "1");
  q->Open();
  EXPECT_EQ(q->FieldByName("n").AsInteger(), 1);
  // A name no marker has is refused.
  EXPECT_THROW(q->PSetParam("PNone", "1"), EDatabaseError);
}

TEST_F(SQLDataSetTest, DoubleQuotedConstantsAreStrings) {
  // C is CHAR(6), so only row 1's padded "ab" matches the double-quoted constant.
  auto q = FQuery("select \"X\" as K, ID from V where C = \"ab\" and VC <> 'x'");
  q->Open();
  ASSERT_FALSE(q->Eof());
  EXPECT_EQ(q->FieldByName("K").AsString(), "X");
  EXPECT_EQ(q->FieldByName("ID").AsInteger(), 1);
  q->Next();
  EXPECT_TRUE(q->Eof());
}

// Numbers follow the host's decimal separator (a point, or the comma of a
// Brazilian host); dates keep their "/".
TEST_F(SQLDataSetTest, TextFormsOfEachColumnType) {
  for (const char vSeparator : {'.', ','}) {
    SCOPED_TRACE(std::string("separator ") + vSeparator);
    // Set before Open, so the value texts of this pass use this separator.
    vHost.vDecimalSeparator = vSeparator;
    auto q = FQuery("select * from V where ID = :PID");
    q->PSetParam("PID", "1");
    q->Open();
    struct {
      const char* vColumn;
      std::string vText;
    } const cCases[] = {
        {"N", FDecimal("1234.5", vSeparator)}, {"N3", FDecimal("-12.345", vSeparator)},
        {"DP", FDecimal("0.1", vSeparator)},   {"I", "-42"},
        {"S", "7"},                            {"C", "ab    "},
        {"VC", "Caf\xE9"},                     {"D", "05/03/2024"},
    };
    // C keeps its padding to six characters; D reads day/month/year.
    for (const auto& c : cCases) EXPECT_EQ(q->FieldByName(c.vColumn).AsString(), c.vText) << c.vColumn;
  }
  // Back to a point for the reads below and for the tests that follow.
  vHost.vDecimalSeparator = '.';
  auto q = FQuery("select * from V where ID = :PID");
  q->PSetParam("PID", "1");
  q->Open();
  EXPECT_DOUBLE_EQ(q->FieldByName("N").AsFloat(), 1234.5);
  EXPECT_DOUBLE_EQ(q->FieldByName("N3").AsFloat(), -12.345);
  EXPECT_EQ(q->FieldByName("S").AsInteger(), 7);
  const port::TDateTime d = q->FieldByName("D").AsDateTime();
  EXPECT_EQ((std::vector<int>{d.vDay, d.vMonth, d.vYear}), (std::vector<int>{5, 3, 2024}));

  // Closing before the new value lets the same query reopen on row 3.
  q->Close();
  q->PSetParam("PID", "3");
  q->Open();
  // Row 3's date holds a time, so its text carries it after the date.
  EXPECT_EQ(q->FieldByName("D").AsString(), "05/03/2024 14:07:31");
  EXPECT_EQ(q->FieldByName("DP").AsString(), "1E20");
}

// Row 2 leaves every column but ID NULL.
TEST_F(SQLDataSetTest, NullReadsAsEmptyZeroAndDayZero) {
  auto q = FQuery("select * from V where ID = 2");
  q->Open();
  for (const char* vColumn : {"N", "N3", "DP", "I", "S", "C", "VC", "D"}) {
    const data::TField f = q->FieldByName(vColumn);
    EXPECT_TRUE(f.IsNull()) << vColumn;
    EXPECT_EQ(f.AsString(), "") << vColumn;
    EXPECT_EQ(f.AsFloat(), 0) << vColumn;
    const port::TDateTime d = f.AsDateTime();
    // A NULL reads as day zero: 30/12/1899 at midnight.
    EXPECT_EQ((std::vector<int>{d.vDay, d.vMonth, d.vYear, d.vHour}), (std::vector<int>{30, 12, 1899, 0}));
    // AsInteger is left unchecked for the date column.
    if (std::string(vColumn) != "D") {
      EXPECT_EQ(f.AsInteger(), 0) << vColumn;
    }
  }
}

TEST_F(SQLDataSetTest, ColumnsByNameOrAliasWithoutRegardToCase) {
  auto q = FQuery("select ID as Codigo, vc from V where ID = 1");
  q->Open();
  EXPECT_TRUE(q->FHasField("CODIGO"));
  EXPECT_TRUE(q->FHasField("Vc"));
  // An aliased column answers only to its alias.
  EXPECT_FALSE(q->FHasField("ID"));
  EXPECT_EQ(q->FieldByName("codigo").AsString(), "1");
  try {
    (void)q->FieldByName("Nope");
    FAIL() << "no error for a missing column";
  } catch (const EDatabaseError& e) {
    // The message is checked word for word.
    EXPECT_STREQ(e.what(), "Field 'Nope' not found");
  }
}

// Of equal names the first in the select list answers; names that share a
// beginning or differ only in case are told apart.
TEST_F(SQLDataSetTest, EqualNamesAnswerWithTheFirstAndNeighboursAreToldApart) {
  auto q = FQuery(
      "select 'z' as ZZ, ID as Codigo, 'second' as CODIGO, 'x' as CODIGOX, 'y' as COD, 'a' as A_1, "
      "'b' as A_, vc from V where ID = 1");
  q->Open();
  const struct {
    const char* vName;
    const char* vValue;  // nullptr: not found
  } cCases[] = {{"codigo", "1"}, {"CODIGO", "1"}, {"CodigoX", "x"}, {"cod", "y"},  {"codig", nullptr},
                {"codigoxx", nullptr}, {"zz", "z"}, {"a_1", "a"}, {"a_", "b"}, {"A", nullptr}, {"", nullptr}};
  for (const auto& vCase : cCases) {
    EXPECT_EQ(q->FHasField(vCase.vName), vCase.vValue != nullptr) << vCase.vName;
    if (vCase.vValue != nullptr) {
      EXPECT_EQ(q->FieldByName(vCase.vName).AsString(), vCase.vValue) << vCase.vName;
    }
  }
}

TEST_F(SQLDataSetTest, ErrorsCarryTheDatabaseMessageAndStatement) {
  auto q = FQuery("select NOPE from V");
  try {
    q->Open();
    FAIL() << "no error for an unknown column";
  } catch (const EDatabaseError& e) {
    EXPECT_NE(std::string(e.what()).find("NOPE"), std::string::npos) << e.what();
    // The statement text includes the newline that SQL.Add put after the line.
    EXPECT_EQ(e.FStatement(), "select NOPE from V\n");
  }
  // A failed Open leaves the query closed, so the same object can take a new text.
  EXPECT_FALSE(q->FActive());
  // A failed statement leaves the connection usable.
  q->SQL.PSetText("select ID from V where ID = 1");
  q->Open();
  EXPECT_EQ(q->FieldByName("ID").AsInteger(), 1);
  // A text column that holds no number.
  EXPECT_THROW((void)FQuery("select VC from V where ID = 1")->FieldByName("VC"), EDatabaseError);
  auto t = FQuery("select VC from V where ID = 1");
  t->Open();
  // VC holds "Caf\xE9", which AsFloat refuses.
  EXPECT_THROW((void)t->FieldByName("VC").AsFloat(), EDatabaseError);
}

TEST_F(SQLDataSetTest, CloseNewTextAndReopen) {
  auto q = FQuery("select ID from V where ID = :PID");
  q->PSetParam("PID", "1");
  q->Open();
  EXPECT_EQ(q->FieldByName("ID").AsInteger(), 1);
  q->Close();
  // Clear and then two Adds make a two-line statement whose marker lies on the second line.
  q->SQL.Clear();
  q->SQL.Add("select VC from V");
  q->SQL.Add("where ID = :POutro");
  q->PSetParam("POutro", "2");
  q->Open();
  EXPECT_FALSE(q->IsEmpty());
  EXPECT_TRUE(q->FHasField("VC"));
  EXPECT_FALSE(q->FHasField("ID"));
  EXPECT_TRUE(q->FieldByName("VC").IsNull());
  // Changing the text of an open query closes it.
  q->SQL.PSetText("select ID from V where ID = 99");
  EXPECT_FALSE(q->FActive());
  q->Open();
  EXPECT_TRUE(q->IsEmpty());
  EXPECT_TRUE(q->Eof());
  // On an empty result the column is still found and reads as NULL.
  EXPECT_TRUE(q->FieldByName("ID").IsNull());
}

TEST_F(SQLDataSetTest, CachedQueryHoldsAllRowsAfterOpen) {
  // Unlike TSQLQuery, this data set fetches every row when it opens.
  TSimpleDataSet s;
  s.PSetConnection(&vConnection);
  s.SQL.PSetText("select ID from V order by ID");
  s.Open();
  EXPECT_EQ(s.FRecordCount(), 3u);
  // The rows stay readable after the connection has gone away.
  vConnection.PClose();
  std::vector<int> vIds;
  for (; !s.Eof(); s.Next()) vIds.push_back(s.FieldByName("ID").AsInteger());
  EXPECT_EQ(vIds, (std::vector<int>{1, 2, 3}));
  s.Close();
  // Reopening connects again and fetches the three rows anew.
  s.Open();  // reopening attaches again
  EXPECT_EQ(s.FRecordCount(), 3u);
}

TEST_F(SQLDataSetTest, UpdatesCommitOnTheirOwnAndMayMatchNothing) {
  auto u = FQuery("update V set VC = :PVC where ID = :PID");
  u->PSetParam("PVC", "novo");
  u->PSetParam("PID", "999");
  // An update matching no row does not throw.
  EXPECT_NO_THROW(u->ExecSQL());

  u->PSetParam("PID", "2");
  u->ExecSQL();
  // A second connection sees the change at once: it was committed.
  TSQLConnection vOther;
  vOther.PSetParam("Database", vDatabase->FPath());
  TSQLQuery r;
  r.PSetConnection(&vOther);
  r.SQL.Add("select VC from V where ID = 2");
  r.Open();
  EXPECT_EQ(r.FieldByName("VC").AsString(), "novo");
  r.Close();

  // Row 2's VC goes back to NULL so the shared database keeps the rows the other tests expect,
  // whatever order they run in.
  u->SQL.PSetText("update V set VC = null where ID = 2");
  u->ExecSQL();
  // An unset parameter is sent as NULL.
  auto n = FQuery("select count(*) as C from V where VC = :PNada");
  n->Open();
  EXPECT_EQ(n->FieldByName("C").AsInteger(), 0);
}

TEST(SQLDataSetDialect3, ScaledIntegersAndPlainDates) {
  // The third argument makes a dialect-3 database of its own for this test.
  testsupport::TTempDatabase vDatabase(
      "CREATE TABLE T (N NUMERIC(15,2), B BIGINT, D DATE, TM TIME);\n"
      "INSERT INTO T VALUES (-0.05, -9223372036854775808, '2024-12-31', '08:09:10');\n",
      3);
  TSQLConnection vConnection;
  vConnection.PSetParam("Database", vDatabase.FPath());
  TSQLQuery q;
  q.PSetConnection(&vConnection);
  q.SQL.Add("select N, B, D, TM from T");
  q.Open();
  EXPECT_EQ(vConnection.FDialect(), 3);
  // No host is set here, so the expected text uses the connection's own separator.
  EXPECT_EQ(q.FieldByName("N").AsString(), FDecimal("-0.05", vConnection.FDecimalSeparator()));
  EXPECT_DOUBLE_EQ(q.FieldByName("N").AsFloat(), -0.05);
  EXPECT_EQ(q.FieldByName("B").AsString(), "-9223372036854775808");
  // The smallest BIGINT is out of AsInteger's range, so it throws, while AsString gives every
  // digit.
  EXPECT_THROW((void)q.FieldByName("B").AsInteger(), EDatabaseError);
  EXPECT_EQ(q.FieldByName("D").AsString(), "31/12/2024");
  EXPECT_EQ(q.FieldByName("TM").AsString(), "08:09:10");
}

}  // namespace
