// The connection and the statement runner, on the owned handles of
// data/FbHandles.h.
//
// One attach per connection; each statement runs in its own read-committed
// transaction that is committed as soon as the statement is done (auto-
// commit), waits at most 5 s for a locked row, and so never hangs a request.
// Statements are prepared in the database's own SQL dialect: the store
// database is dialect 1, where "X" is a string constant.
#include "data/SQLConnection.h"

#include "data/FbClient.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <unordered_map>

#include "data/FbHandles.h"
#include "port/Text.h"

namespace data {

namespace {

// Lock waits and connection attempts give up after this many seconds, so
// that a locked order row or an unreachable server answers with an error
// rather than a hung request. (A call that waits longer than both is cut
// off by the call watchdog, data/FbCallWatchdog.h.)
constexpr int cLockTimeoutSeconds = 5;
constexpr int cConnectTimeoutSeconds = 5;
// A parameter-block string item carries its length in one byte.
constexpr std::size_t cMaxParamBlockString = 255;

void PAddString(std::string& pBlock, char pTag, const std::string& pValue) {
  // A longer value cannot be expressed and would corrupt the block.
  if (pValue.size() > cMaxParamBlockString) throw EDatabaseError("Connection parameter too long");
  pBlock += pTag;
  pBlock += static_cast<char>(pValue.size());
  pBlock += pValue;
}

// A 4-byte number item, least significant byte first.
void PAddInt32(std::string& pBlock, char pTag, int pValue) {
  pBlock += pTag;
  pBlock += static_cast<char>(4);
  for (int i = 0; i < 4; ++i) pBlock += static_cast<char>((pValue >> (8 * i)) & 0xFF);
}

// A statement that only reads runs in a read-only transaction: in read
// committed mode the engine starts it as committed already, so its end
// needs no write and no flush of the database file (a read-write one forces
// both at every commit). A select that locks its rows writes.
// (Asked once per prepared statement, which keeps the answer.)
bool FOnlyReads(std::string_view pSQL) {
  const auto vUpper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
  const auto vAt = [&](std::size_t pPos, std::string_view pWord) {
    if (pSQL.size() - pPos < pWord.size()) return false;
    for (std::size_t i = 0; i < pWord.size(); ++i)
      if (vUpper(pSQL[pPos + i]) != pWord[i]) return false;
    return true;
  };
  const auto vContains = [&](std::string_view pWord) {
    for (std::size_t i = 0; i < pSQL.size(); ++i)
      if (vUpper(pSQL[i]) == pWord[0] && vAt(i, pWord)) return true;
    return false;
  };
  const std::size_t vStart = pSQL.find_first_not_of(" \t\r\n(");
  return vStart != std::string_view::npos && vAt(vStart, "SELECT") && !vContains("WITH LOCK") &&
         !vContains("FOR UPDATE");
}

std::string FTransactionParams(const std::string& pSQL) {
  std::string vTpb;
  vTpb += static_cast<char>(isc_tpb_version3);
  vTpb += static_cast<char>(FOnlyReads(pSQL) ? isc_tpb_read : isc_tpb_write);
  for (const char vItem : {isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_wait}) vTpb += vItem;
  PAddInt32(vTpb, isc_tpb_lock_timeout, cLockTimeoutSeconds);
  return vTpb;
}

}  // namespace

// A statement's text as the key of the kept statements. Hashing a long
// text whole at every run costs more than the lookup needs: the hash takes
// its length and its beginning, middle and end; equal hashes are told
// apart by comparing the texts.
struct TStatementTextHash {
  std::size_t operator()(std::string_view pText) const noexcept {
    constexpr std::size_t cPiece = 32;
    std::uint64_t vHash = 14695981039346656037ULL ^ pText.size();
    const auto vMix = [&](std::string_view pPiece) {
      for (const char c : pPiece) vHash = (vHash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    };
    if (pText.size() <= 3 * cPiece) {
      vMix(pText);
    } else {
      vMix(pText.substr(0, cPiece));
      vMix(pText.substr(pText.size() / 2 - cPiece / 2, cPiece));
      vMix(pText.substr(pText.size() - cPiece));
    }
    return static_cast<std::size_t>(vHash);
  }
};

// The attachment and the statements prepared on it that no run holds now.
// Runs borrow a statement by its text and give it back when they end; a
// text in use by one run is prepared again for a second one (a query read
// inside the loop of another), and both are kept.
struct TSQLConnection::TAttachment {
  // A kept statement with the parameters of the transactions it runs in,
  // worked out from its text once.
  struct TKept {
    std::unique_ptr<TFbStatement> vStatement;
    std::string vTpb;
  };

  TFbAttachment vDb;
  // Keyed by a view of the statement's own text, which lives as long as
  // its entry: giving a statement back copies no text.
  std::unordered_multimap<std::string_view, TKept, TStatementTextHash> vPrepared;  // destroyed before vDb

  TAttachment(const std::string& pDatabase, const std::string& pDpb) : vDb(pDatabase, pDpb) {
    if (FIsEmbeddedDatabase(pDatabase)) PNoteEmbeddedAttach();
  }

  // The kept statement of pSQL, or one with no statement yet and the
  // transaction parameters of the text.
  TKept FTake(const std::string& pSQL) {
    const auto vFound = vPrepared.find(pSQL);
    if (vFound == vPrepared.end()) return {nullptr, FTransactionParams(pSQL)};
    TKept vKept = std::move(vFound->second);
    vPrepared.erase(vFound);
    return vKept;
  }

  void PGiveBack(TKept pKept) {
    const std::string_view vText = pKept.vStatement->FText();
    vPrepared.emplace(vText, std::move(pKept));
  }
};

// One run of a statement: its transaction and the borrowed statement.
// Destroyed without PEnd (after an error), it drops the statement and rolls
// the transaction back.
struct TSQLStatement::TRun {
  TSQLConnection::TAttachment& vAttachment;
  TSQLConnection::TAttachment::TKept vKept;
  TFbTransaction vTransaction;
  std::unique_ptr<TFbStatement>& vStatement;

  TRun(TSQLConnection::TAttachment& pAttachment, const std::string& pSQL)
      : vAttachment(pAttachment),
        vKept(pAttachment.FTake(pSQL)),
        vTransaction(pAttachment.vDb, vKept.vTpb, pSQL),
        vStatement(vKept.vStatement) {
    if (!vStatement) vStatement = std::make_unique<TFbStatement>(vAttachment.vDb, vTransaction, pSQL);
  }
  // A run that did not end drops its statement before its transaction.
  ~TRun() { vStatement.reset(); }
  TRun(const TRun&) = delete;
  TRun& operator=(const TRun&) = delete;
};

// ---- TSQLConnection ---------------------------------------------------------

TSQLConnection::TSQLConnection() = default;

TSQLConnection::~TSQLConnection() { PClose(); }

void TSQLConnection::PSetDriverName(const std::string& pValue) {
  vDriverName = pValue;
  vLibraryName.clear();
  vGetDriverFunc.clear();
  vVendorLib.clear();
  vParams.clear();
}

void TSQLConnection::PSetParam(const std::string& pName, const std::string& pValue) {
  auto vFound = std::find_if(vParams.begin(), vParams.end(),
                             [&](const auto& p) { return port::FSameTextNoCase(p.first, pName); });
  if (pValue.empty()) {
    if (vFound != vParams.end()) vParams.erase(vFound);
  } else if (vFound != vParams.end()) {
    vFound->second = pValue;
  } else {
    vParams.emplace_back(pName, pValue);
  }
}

bool TSQLConnection::FHasParam(const std::string& pName) const {
  return std::any_of(vParams.begin(), vParams.end(),
                     [&](const auto& p) { return port::FSameTextNoCase(p.first, pName); });
}

std::string TSQLConnection::FParam(const std::string& pName) const {
  for (const auto& [vName, vValue] : vParams)
    if (port::FSameTextNoCase(vName, pName)) return vValue;
  return {};
}

bool TSQLConnection::FConnected() const noexcept { return vAttachment != nullptr && !vLost; }

std::size_t TSQLConnection::FPreparedCount() const noexcept {
  return vAttachment ? vAttachment->vPrepared.size() : 0;
}

void TSQLConnection::POpen() {
  if (vAttachment && !vLost) return;
  if (vLost) PDropLostConnection();
  const std::string vDatabase = FParam("Database");
  std::string vDpb(1, static_cast<char>(isc_dpb_version1));
  if (FHasParam("User_Name")) PAddString(vDpb, isc_dpb_user_name, FParam("User_Name"));
  if (FHasParam("PassWord")) PAddString(vDpb, isc_dpb_password, FParam("PassWord"));
  PAddInt32(vDpb, isc_dpb_connect_timeout, cConnectTimeoutSeconds);
  // An empty name would make the client pick some default database; the
  // connection has nothing to open then.
  if (vDatabase.empty()) throw EDatabaseError("Database name is missing");
  vAttachment = std::make_unique<TAttachment>(vDatabase, vDpb);
  vDialect = vAttachment->vDb.FDialect();
}

void TSQLConnection::PClose() noexcept {
  for (TSQLStatement* vStatement : vStatements) vStatement->PRelease();
  vAttachment.reset();
  vLost = false;
}

void TSQLConnection::PEndRequest() noexcept {
  for (TSQLStatement* vStatement : vStatements) vStatement->PRelease();
  vIdle = vAttachment != nullptr;
}

void TSQLConnection::PDropLostConnection() noexcept {
  // The client releases the handles of a broken connection without
  // reaching the server, so this is PClose.
  PClose();
}

TSQLConnection::TAttachment& TSQLConnection::FAttachment() {
  POpen();
  return *vAttachment;
}

// ---- TSQLStatement ----------------------------------------------------------

TSQLStatement::TSQLStatement(TSQLConnection& pConnection) : vConnection(pConnection) {
  vConnection.PRegister(this);
}

TSQLStatement::~TSQLStatement() {
  if (vRun) PEnd(false);
  vConnection.PUnregister(this);
}

// Runs a step of a run; when it raises, the run is abandoned (and a lost
// connection noted) before the error goes on to the caller.
template <class TStep>
auto TSQLStatement::FGuarded(TStep&& pStep) -> decltype(pStep()) {
  try {
    return pStep();
  } catch (const EDatabaseError& e) {
    PAbandon(e.FConnectionLost());
    throw;
  } catch (...) {
    PAbandon(false);
    throw;
  }
}

void TSQLStatement::PStart(const std::string& pSQL) {
  if (vRun) PEnd(true);
  vRun = std::make_unique<TRun>(vConnection.FAttachment(), pSQL);
  vColumnSet = vRun->vStatement->FColumnSet();
}

const std::vector<TColumnInfo>& TSQLStatement::FColumns() const noexcept {
  static const std::vector<TColumnInfo> cNone;
  return vColumnSet ? vColumnSet->FColumns() : cNone;
}

std::optional<std::size_t> TSQLStatement::FColumnIndex(std::string_view pName) const noexcept {
  if (!vColumnSet) return std::nullopt;
  return vColumnSet->FIndex(pName);
}

void TSQLStatement::PEnd(bool pCommit) noexcept {
  vRun->vStatement->PCloseCursor();
  if (pCommit) {
    // A read that is done has nothing to keep: a commit that fails has
    // rolled back instead, and the rows already read stand.
    try {
      vRun->vTransaction.PCommit(vRun->vStatement->FText());
    } catch (const EDatabaseError& e) {
      if (e.FConnectionLost()) vConnection.PMarkLost();
    }
  }
  vRun->vTransaction.PRollback();
  vRun->vAttachment.PGiveBack(std::move(vRun->vKept));
  vRun.reset();
}

void TSQLStatement::PAbandon(bool pConnectionLost) noexcept {
  vRun.reset();
  if (pConnectionLost) vConnection.PMarkLost();
}

template <class TStatementRun>
void TSQLStatement::PRunOnceMoreAfterIdle(TStatementRun&& pRun) {
  const bool vAfterIdle = vConnection.FTakeIdle();
  try {
    pRun();
  } catch (const EDatabaseError& e) {
    // A statement the broken connection refused did not run: the lost
    // connection is dropped by the next attach, and the statement runs on
    // the new one. Once only: a second failure is the caller's.
    if (!vAfterIdle || !e.FConnectionLost()) throw;
    pRun();
  }
}

void TSQLStatement::POpen(const std::string& pSQL, const TParamValues& pValues) {
  PRunOnceMoreAfterIdle([&] {
    FGuarded([&] {
      PStart(pSQL);
      if (FColumns().empty()) throw EDatabaseError("Cursor not returned from Query", pSQL);
      vRun->vStatement->PExecute(vRun->vTransaction, pValues);
    });
  });
}

bool TSQLStatement::FFetch(std::vector<TFieldValue>& pRow) {
  if (!vRun) return false;
  return FGuarded([&] {
    if (vRun->vStatement->FFetch(vRun->vTransaction, pRow)) return true;
    PEnd(true);
    return false;
  });
}

void TSQLStatement::PExec(const std::string& pSQL, const TParamValues& pValues) {
  PRunOnceMoreAfterIdle([&] {
    FGuarded([&] {
      PStart(pSQL);
      vRun->vStatement->PExecute(vRun->vTransaction, pValues);
      vRun->vTransaction.PCommit(pSQL);
      PEnd(false);
    });
  });
}

void TSQLStatement::PPrepareOnly(const std::string& pSQL) {
  FGuarded([&] {
    PStart(pSQL);
    PEnd(false);
  });
}

void TSQLStatement::PClose() noexcept {
  if (vRun) PEnd(true);
}

void TSQLStatement::PRelease() noexcept {
  if (vRun) PEnd(false);
  if (vOnRelease) vOnRelease();
}

}  // namespace data
