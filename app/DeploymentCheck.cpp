/*
 * Checks whether a service's deployment can work for the current user and prints one ok or FAIL
 * line per finding, each failure with a remedy. The process exits with 0 only when no line failed.
 * The TDeploymentCheck constructor reads the user, the group, FIREBIRD and FIREBIRD_LOCK once.
 * FRun then checks, in order, the executable, the configuration, the log directory, the lock
 * directory and the Firebird root, then the database file or server port, and last an attach
 * through the service's own database module. Later steps depend on state left by earlier ones:
 * FCheckConfiguration fills vDados and vConfigurationFile, and each failed PLine raises vFailures.
 * The free functions parse CAMINHO, read ServerMode from firebird.conf, flag suspicious
 * configuration values and escape text for output.
 */
#include "app/DeploymentCheck.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <utility>

#include "data/SQLConnection.h"
#include "data/SQLQuery.h"
#include "data/uClassFireBird.h"
#include "data/uClassFireBirdSQL.h"
#include "port/ForwardingEnv.h"
#include "tracelog/LogNFe.h"

namespace app {

namespace {

// Both prefixes are six characters wide so findings line up; FRun indents its header by cOk.size()
// spaces to match them.
constexpr std::string_view cOk = "ok    ";
constexpr std::string_view cFail = "FAIL  ";
// Appended directly to vDirectory, so the directory given must end in a slash for the path to come
// out right.
constexpr const char* cServiceExecutable = "velmora.cgi";
// Part of the daily trace file name that PCheckLog builds.
constexpr const char* cServiceName = "velmora";
// Where the Firebird engine keeps its lock files unless FIREBIRD_LOCK says.
constexpr const char* cDefaultLockDirectory = "/tmp/firebird";
// Used by FParseDatabaseAddress when CAMINHO names a host but no port.
constexpr const char* cDefaultPort = "3050";
// A server that has not answered by then will not answer a request either
// (the service gives up connecting after 5 s).
constexpr int cPortSeconds = 3;
// Appears only in messages, as the place listing the variables the web server should pass; the
// check itself never reads this file.
constexpr const char* cEnvironmentFile = "/etc/velmora/velmora.env";
// The engine's entry in a Firebird root; without it nothing opens embedded.
constexpr const char* cEngineLibrary = "plugins/libEngine12.so";
// The trace line the log writes for an exception, up to the class name.
constexpr std::string_view cTraceErro = "ERRO   : [";

// Several lines of a database message on one output line.
std::string FOneLine(std::string_view pText) {
  std::string vResult;
  // Carriage returns are dropped and each line feed except a final one becomes "; ", so "a\r\nb\n"
  // gives "a; b"; the result is then escaped by FAscii.
  for (std::size_t i = 0; i < pText.size(); ++i) {
    if (pText[i] == '\r') continue;
    if (pText[i] == '\n') {
      if (i + 1 < pText.size()) vResult += "; ";
      continue;
    }
    vResult += pText[i];
  }
  return FAscii(vResult);
}

// Quotes make leading or trailing blanks in a configuration value visible; the value is escaped
// before it is quoted.
std::string FQuoted(const std::string& pValue) { return "\"" + FAscii(pValue) + "\""; }

// Only spaces and tabs are stripped, and only on the left.
std::string FTrimmedLeft(std::string_view pText) {
  std::size_t b = 0;
  while (b < pText.size() && (pText[b] == ' ' || pText[b] == '\t')) ++b;
  return std::string(pText.substr(b));
}

// ASCII-only case folding, independent of locale; strings of different lengths are unequal at
// once.
bool FEqualsNoCase(std::string_view pA, std::string_view pB) {
  if (pA.size() != pB.size()) return false;
  for (std::size_t i = 0; i < pA.size(); ++i) {
    char a = pA[i], b = pB[i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
    if (a != b) return false;
  }
  return true;
}

// One line appended to the check's in-memory trace.
class TMemoryAppend final : public port::IAppendFile {
 public:
  explicit TMemoryAppend(std::string& pTrace) : vTrace(pTrace) {}
  // Each write succeeds and is appended to the string that TServiceEnv owns, so that string must
  // outlive this object.
  bool FWrite(std::string_view pData) override {
    vTrace.append(pData);
    return true;
  }
  // There is no file lock to release and no file that could be replaced, so the target always
  // counts as current.
  void PUnlock() override {}
  bool FStillCurrent() override { return true; }

 private:
  std::string& vTrace;
};

// The environment the data module runs in during the check: the real one,
// except that the executable is the service's (so the module reads the
// service's configuration file) and that its trace lines stay in memory
// instead of going into the service's log.
class TServiceEnv final : public port::TForwardingEnv {
 public:
  TServiceEnv(port::IEnv& pReal, std::string pExePath) : TForwardingEnv(pReal), vExePath(std::move(pExePath)) {}

  // Public so that PCheckOrder can clear it before asking for an order and search it afterwards.
  std::string vTrace;

  std::string FExePath() override { return vExePath; }
  // Directory creation is answered as done without touching the disk, since the trace goes to
  // memory.
  bool FForceDirectories(const std::string&) override { return true; }
  std::unique_ptr<port::IAppendFile> FOpenAppendLocked(const std::string&) override {
    return std::make_unique<TMemoryAppend>(vTrace);
  }
  void PHoldTermination() override {}

 private:
  std::string vExePath;
};

class TDeploymentCheck {
 public:
  // A user without a name is shown by its number, and a missing group name falls back to the user
  // name. When FIREBIRD or FIREBIRD_LOCK appears more than once, the last occurrence wins.
  TDeploymentCheck(port::IEnv& pEnv, ICheckSystem& pSystem, const TCheckOptions& pOptions)
      : vEnv(pEnv), vSystem(pSystem), vOptions(pOptions), vDirectory(pOptions.vDirectory) {
    vUid = vSystem.FUid();
    const std::string vName = vSystem.FUserName(vUid);
    vUser = vName.empty() ? std::to_string(vUid) : vName;
    vGroup = vSystem.FGroupName();
    if (vGroup.empty()) vGroup = vUser;
    for (const auto& [vKey, vValue] : vEnv.FEnvironment()) {
      if (vKey == "FIREBIRD") vFirebird = vValue;
      if (vKey == "FIREBIRD_LOCK") vFirebirdLock = vValue;
    }
  }

  // The header line shows every input the later findings depend on, so a reader can tell which
  // user and variables were checked.
  int FRun() {
    (void)vEnv.FWriteStdout(std::string(cOk.size(), ' ') + "checking " + FAscii(vDirectory) + " as uid " +
                            std::to_string(vUid) + " (" + FAscii(vUser) + "), FIREBIRD=" + FAscii(vFirebird) +
                            ", FIREBIRD_LOCK=" + FAscii(vFirebirdLock) + "\n");
    // Root may write everywhere: every right below would pass for it.
    if (vUid == 0)
      PLine(false, "running as root, whose rights say nothing about the web server's: run it as that user, "
                   "sudo -u www-data env $(cat " + std::string(cEnvironmentFile) + ") velmora-check");
    // These four run whatever the configuration result, so one run reports every independent
    // fault.
    PCheckExecutable();
    const bool vConfigured = FCheckConfiguration();
    PCheckLog();
    PCheckLockDirectory();
    if (!vConfigured) {
      // With no database to try, the root is still checked with a default-constructed address;
      // PCheckFirebirdRoot judges any kind but Server as embedded.
      PCheckFirebirdRoot(TDatabaseAddress{});
      return 1;
    }
    const TDatabaseAddress vAddress = FParseDatabaseAddress(vDados.Caminho);
    PCheckFirebirdRoot(vAddress);
    // A failed file check does not stop the run, while a server that does not answer ends it
    // before the attach.
    if (vAddress.vKind == TDatabaseAddress::TKind::File) PCheckDatabaseFile(vAddress);
    if (vAddress.vKind == TDatabaseAddress::TKind::Server && !FCheckServerPort(vAddress)) return 1;
    if (vUid == 0 && vAddress.vKind != TDatabaseAddress::TKind::Server) {
      // An embedded attach by root leaves root's lock files behind, which
      // the web server's user then cannot open: the very fault checked for.
      PLine(false, "database not opened as root: the embedded engine would leave lock files in " +
                       FAscii(FLockDirectory()) + " that the web server's user cannot open; run the check as "
                       "that user");
      return 1;
    }
    // Reached for a file, for a server that answered, and also for an Other address that
    // FCheckConfiguration already reported; the attach then adds its own error.
    PCheckDatabase();
    return vFailures == 0 ? 0 : 1;
  }

 private:
  // Every finding passes through here. A failure raises vFailures, on which FRun's exit code
  // depends, and write errors on stdout are ignored.
  void PLine(bool pOk, const std::string& pText) {
    if (!pOk) ++vFailures;
    std::string vLine(pOk ? cOk : cFail);
    vLine += pText;
    vLine += '\n';
    (void)vEnv.FWriteStdout(vLine);
  }

  // "uid 33 (owner 0)": who tried and who owns the entry.
  std::string FWhoAndOwner(const std::string& pPath) {
    return "uid " + std::to_string(vUid) + " (owner " + std::to_string(vSystem.FInfo(pPath).vOwner) + ")";
  }

  // Only existence is tested, and a missing executable does not stop the later checks.
  void PCheckExecutable() {
    const std::string vExe = vDirectory + cServiceExecutable;
    if (vSystem.FInfo(vExe).vExists)
      PLine(true, "service executable: " + FAscii(vExe));
    else
      PLine(false, "service executable " + FAscii(vExe) +
                       " not found: give the service's directory with --dir DIR (the build tree: build/)");
  }

  // The file and its three values; true when there is a database to try.
  bool FCheckConfiguration() {
    // The data module derives the file's name from the executable path, so the check looks where
    // the service itself would.
    const std::string vFile = data::FArquivoConfiguracao(vDirectory + cServiceExecutable);
    vConfigurationFile = FAscii(vFile);
    if (!vSystem.FInfo(vFile).vExists) {
      // When FLinkTarget gives a target, the message names it as well, because the link may exist
      // while what it points to does not.
      const std::string vTarget = vSystem.FLinkTarget(vFile);
      PLine(false, "configuration file " + vConfigurationFile +
                       (vTarget.empty() ? "" : " (a link to " + FAscii(vTarget) + ")") +
                       " not found: write it with section [DATABASE] and CAMINHO=, USUARIO=, SENHA= lines "
                       "(a value runs to the end of its line: no comment after it)");
      return false;
    }
    // The file is read only when FCanRead allows it; a refusal and a failed read give the same
    // message, whose remedy uses the user's group.
    const std::optional<std::string> vContent = vSystem.FCanRead(vFile) ? vEnv.FReadFile(vFile) : std::nullopt;
    if (!vContent) {
      PLine(false, "configuration file " + vConfigurationFile + " not readable by " + FWhoAndOwner(vFile) +
                       ": chgrp " + FAscii(vGroup) + " " + vConfigurationFile + " && chmod 0640 " +
                       vConfigurationFile);
      return false;
    }
    PLine(true, "configuration file readable: " + vConfigurationFile);
    // Parsed by the service's own reader, so the values are seen exactly as the service sees them.
    vDados = data::FLeConfiguracao(*vContent);

    // CAMINHO is judged in three steps: missing first, then suspicious text, then a shape that
    // FParseDatabaseAddress cannot classify.
    if (vDados.Caminho.empty()) {
      PLine(false, "CAMINHO empty or missing in section [DATABASE] of " + vConfigurationFile +
                       ": write CAMINHO=/path/store.fdb, or CAMINHO=host:/path/store.fdb for a Firebird server");
    } else if (const std::string vProblem = FValueProblem(vDados.Caminho, false); !vProblem.empty()) {
      PLine(false, "CAMINHO " + FQuoted(vDados.Caminho) + " " + vProblem);
    } else if (FParseDatabaseAddress(vDados.Caminho).vKind == TDatabaseAddress::TKind::Other) {
      PLine(false, "CAMINHO " + FQuoted(vDados.Caminho) +
                       " is neither an absolute file path nor host:/path: write the database's full path, "
                       "or host:/path (host/port:/path) for a Firebird server");
    } else {
      PLine(true, "CAMINHO " + FQuoted(vDados.Caminho));
    }

    // User names are checked with pIsUserName true, so blanks inside also fail; an empty USUARIO
    // passes.
    if (const std::string vProblem = FValueProblem(vDados.Usuario, true); !vProblem.empty())
      PLine(false, "USUARIO " + FQuoted(vDados.Usuario) + " " + vProblem);
    else
      PLine(true, "USUARIO " + FQuoted(vDados.Usuario));

    // The password is never shown, not even when something looks wrong in it.
    const std::string vSenha = vDados.Senha.empty() ? "SENHA empty" : "SENHA set";
    // Only the value's shape is checked, so an empty SENHA still counts as ok.
    if (const std::string vProblem = FValueProblem(vDados.Senha, false); !vProblem.empty())
      PLine(false, vSenha + " (value not shown) " + vProblem);
    else
      PLine(true, vSenha);
    // True whenever CAMINHO is non-empty, even if its value was flagged above, so FRun still goes
    // on toward the database.
    return !vDados.Caminho.empty();
  }

  // The trace log: "log/" beside the executable, created by the first
  // request when missing, and today's file in it.
  void PCheckLog() {
    const std::string vLog = vDirectory + "log";
    const ICheckSystem::TFileInfo vInfo = vSystem.FInfo(vLog);
    const std::string vShown = FAscii(vLog);
    const std::string vLost = " (the service still answers, but its trace lines are lost)";
    // For a missing log/, a dangling link fails. Otherwise the result depends on whether the first
    // request could create log/ in vDirectory.
    if (!vInfo.vExists) {
      // The package links log/ to a directory of its own; the link alone
      // cannot be made into one.
      if (const std::string vTarget = vSystem.FLinkTarget(vLog); !vTarget.empty()) {
        PLine(false, "log directory " + vShown + " links to " + FAscii(vTarget) + ", which does not exist: mkdir " +
                         FAscii(vTarget) + " && chown " + FAscii(vUser) + " " + FAscii(vTarget) + vLost);
        return;
      }
      if (vSystem.FCanWrite(vDirectory))
        PLine(true, "log directory " + vShown + " missing; the first request creates it");
      else
        PLine(false, "log directory " + vShown + " missing and " + FAscii(vDirectory) + " not writable by " +
                         FWhoAndOwner(vDirectory) + ": mkdir " + vShown + " && chown " + FAscii(vUser) + " " +
                         vShown + vLost);
      return;
    }
    // Anything named log that is not a directory fails in the same way as an unwritable one.
    if (!vInfo.vDirectory || !vSystem.FCanWrite(vLog)) {
      PLine(false, "log directory " + vShown + " not writable by " + FWhoAndOwner(vLog) + ": chown " +
                       FAscii(vUser) + " " + vShown + vLost);
      return;
    }
    PLine(true, "log directory writable: " + vShown);
    // A file of today made by someone else (root trying the service by
    // hand) shuts the web server's user out for the rest of the day.
    const port::TDateTime vToday = vEnv.FNow();
    // Year, month and day, each zero padded, make eight digits; the buffer leaves room to spare.
    char vDate[16];
    std::snprintf(vDate, sizeof vDate, "%04d%02d%02d", vToday.vYear, vToday.vMonth, vToday.vDay);
    const std::string vFile = vLog + "/Log" + cServiceName + vDate + ".txt";
    // A missing file of today passes; only an existing file that cannot be written fails.
    if (vSystem.FInfo(vFile).vExists && !vSystem.FCanWrite(vFile))
      PLine(false, "log file " + FAscii(vFile) + " not writable by " + FWhoAndOwner(vFile) + ": chown " +
                       FAscii(vUser) + " " + FAscii(vFile) + vLost);
  }

  // An empty FIREBIRD_LOCK counts as unset.
  std::string FLockDirectory() const { return vFirebirdLock.empty() ? cDefaultLockDirectory : vFirebirdLock; }

  void PCheckLockDirectory() {
    const bool vSet = !vFirebirdLock.empty();
    const std::string vLock = FLockDirectory();
    const std::string vShown = FAscii(vLock);
    // Every lock remedy also offers moving the lock directory; when the variable is unset, the
    // message names the default the engine uses.
    const std::string vOrSet = vSet ? ", or set FIREBIRD_LOCK to a directory " + FAscii(vUser) + " can write"
                                    : ", or set FIREBIRD_LOCK to a directory " + FAscii(vUser) +
                                          " can write (FIREBIRD_LOCK is not set: the engine uses " +
                                          cDefaultLockDirectory + ")";
    const ICheckSystem::TFileInfo vInfo = vSystem.FInfo(vLock);
    if (!vInfo.vExists) {
      // An empty parent is tested as ".".
      const std::string vParent = port::FExtractFilePath(vLock);
      if (vSystem.FCanWrite(vParent.empty() ? "." : vParent))
        PLine(true, "lock directory " + vShown + " missing; the engine creates it");
      else
        PLine(false, "lock directory " + vShown + " missing and its parent not writable by uid " +
                         std::to_string(vUid) + ": mkdir " + vShown + " && chown " + FAscii(vUser) + " " + vShown +
                         vOrSet);
      return;
    }
    if (!vInfo.vDirectory || !vSystem.FCanWrite(vLock)) {
      PLine(false, "lock directory " + vShown + " not writable by " + FWhoAndOwner(vLock) + ": chown " +
                       FAscii(vUser) + " " + vShown + vOrSet);
      return;
    }
    // The engine opens the lock files that are already there: one left by
    // another user gives "Permission denied" as surely as the directory.
    for (const std::string& vName : vSystem.FFiles(vLock)) {
      const std::string vFile = vLock + "/" + vName;
      if (!vSystem.FCanWrite(vFile)) {
        PLine(false, "lock file " + FAscii(vFile) + " not writable by " + FWhoAndOwner(vFile) + ": chown " +
                         FAscii(vUser) + " " + FAscii(vFile) + " (or remove it while no Firebird process runs)" +
                         vOrSet);
        return;
      }
    }
    PLine(true, "lock directory writable: " + vShown);
  }

  // Embedded, the root's server mode decides whether concurrent requests
  // can open the database at all; for a server the client needs no root of
  // its own.
  void PCheckFirebirdRoot(const TDatabaseAddress& pAddress) {
    // Every kind other than Server, a default-constructed address included, is judged as embedded.
    const bool vEmbedded = pAddress.vKind != TDatabaseAddress::TKind::Server;
    const std::string vFix = "the web server must pass FIREBIRD=" + FAscii(vDirectory) + "firebird (" +
                             cEnvironmentFile + " lists the values)";
    if (vFirebird.empty()) {
      if (vEmbedded)
        PLine(false, "FIREBIRD not set: the embedded engine falls back to its default root (ServerMode Super, "
                     "one process at a time: concurrent requests come back empty); " + vFix);
      else
        PLine(true, "FIREBIRD not set: the client's default root is used (CAMINHO names a server)");
      return;
    }
    // The directory is non-empty here. A slash is added unless one is already there, so "/opt/fb"
    // and "/opt/fb/" give the same paths.
    const std::string vRoot = vFirebird.back() == '/' ? vFirebird : vFirebird + "/";
    const std::string vShown = FAscii(vFirebird);
    // The file is read before the directory is tested; either failure produces one message.
    const std::optional<std::string> vConf = vEnv.FReadFile(vRoot + "firebird.conf");
    if (!vSystem.FInfo(vRoot).vDirectory || !vConf) {
      PLine(false, "Firebird root " + vShown + " (FIREBIRD) has no readable firebird.conf: " + vFix);
      return;
    }
    if (!vSystem.FInfo(vRoot + cEngineLibrary).vExists) {
      PLine(false, "Firebird root " + vShown + " has no " + cEngineLibrary +
                       ": link the engine's plugins, intl, firebird.msg and plugins.conf into it (as " +
                       FAscii(vDirectory) + "firebird has them)");
      return;
    }
    // A firebird.conf without a ServerMode line yields "Super", which fails for embedded use
    // below.
    const std::string vMode = FServerMode(*vConf);
    // For a server, any mode passes and is only shown.
    if (!vEmbedded) {
      PLine(true, "Firebird root " + vShown + ": ServerMode " + FAscii(vMode) + " (CAMINHO names a server)");
    } else if (FIsClassic(vMode)) {
      PLine(true, "Firebird root " + vShown + ": ServerMode " + FAscii(vMode));
    } else {
      PLine(false, "Firebird root " + vShown + ": ServerMode " + FAscii(vMode) +
                       " lets one process at a time open the database (concurrent requests come back empty): "
                       "write ServerMode = Classic in " + vShown + "/firebird.conf, or " + vFix);
    }
  }

  void PCheckDatabaseFile(const TDatabaseAddress& pAddress) {
    const std::string vShown = FAscii(pAddress.vPath);
    const ICheckSystem::TFileInfo vInfo = vSystem.FInfo(pAddress.vPath);
    // A directory at the database path counts as not found.
    if (!vInfo.vExists || vInfo.vDirectory) {
      PLine(false, "database file " + FQuoted(pAddress.vPath) + " not found: check CAMINHO in " + vConfigurationFile);
    } else if (!vSystem.FCanRead(pAddress.vPath) || !vSystem.FCanWrite(pAddress.vPath)) {
      PLine(false, "database file " + vShown + " not readable and writable by " + FWhoAndOwner(pAddress.vPath) +
                       ": chown " + FAscii(vUser) + " " + vShown + " (the embedded engine opens it itself)");
    } else {
      PLine(true, "database file readable and writable: " + vShown);
    }
  }

  bool FCheckServerPort(const TDatabaseAddress& pAddress) {
    const std::string vWhere = "Firebird server " + FAscii(pAddress.vHost) + " port " + FAscii(pAddress.vPort);
    // An empty answer means the port answered within cPortSeconds; any other text is the reason it
    // did not.
    const std::string vError = vSystem.FTcpAnswers(pAddress.vHost, pAddress.vPort, cPortSeconds);
    if (vError.empty()) {
      PLine(true, vWhere + " answers");
      return true;
    }
    PLine(false, vWhere + " does not answer within " + std::to_string(cPortSeconds) + " s (" + FOneLine(vError) +
                     "): start the server, or correct host and port in CAMINHO (host/port:/path)");
    return false;
  }

  // The attach, every statement and the optional order, all through the
  // service's own database module.
  void PCheckDatabase() {
    // vServiceEnv is declared before vLog and vModule, so it outlives both; the module reads the
    // service's configuration through this executable path.
    TServiceEnv vServiceEnv(vEnv, vDirectory + cServiceExecutable);
    // This program's own log slot, in memory: the module's trace lines
    // (and the exception an empty order leaves) are read back from it.
    tracelog::TProcessLog vLog(vServiceEnv);
    vLog.PCriaLog("", "S");
    data::TFireBird vModule(vServiceEnv);
    // Statements and the order are tried only after a successful attach, and each failure is
    // reported on its own line.
    if (FCheckAttach(vModule)) {
      PCheckStatements(vModule);
      if (vOptions.vOrder) PCheckOrder(vModule, *vOptions.vOrder, vServiceEnv);
    }
  }

  // The attach goes through the module's connection, so it uses the module's own parameters. Any
  // std::exception becomes one FAIL line with its message flattened.
  bool FCheckAttach(data::TFireBird& pModule) {
    const std::string vWho = "attach to " + FQuoted(vDados.Caminho) + " as " + FQuoted(vDados.Usuario) + " (" +
                             (vDados.Senha.empty() ? "SENHA empty" : "SENHA set") + ")";
    try {
      pModule.vConexao->POpen();
    } catch (const std::exception& e) {
      PLine(false, vWho + " failed: " + FOneLine(e.what()) + ": check CAMINHO, USUARIO and SENHA in " +
                       vConfigurationFile);
      return false;
    }
    PLine(true, vWho);
    return true;
  }

  void PCheckStatements(data::TFireBird& pModule) {
    // Each statement is prepared, not executed, in a fresh query on the module's connection. A
    // failure is reported and the loop goes on to the next statement.
    for (const data::TSQLStatementText& vStatement : data::cSQLStatements) {
      const std::string vName(vStatement.vNome);
      try {
        data::TSQLQuery vQuery;
        vQuery.PSetConnection(pModule.vConexao.get());
        vQuery.SQL.PSetText(std::string(vStatement.vTexto));
        vQuery.Prepare();
        PLine(true, "statement prepared: " + vName);
      } catch (const std::exception& e) {
        PLine(false, "statement " + vName + ": " + FOneLine(e.what()) +
                         ": the store database lacks the table or column named; every request that runs this "
                         "statement fails");
      }
    }
  }

  void PCheckOrder(data::TFireBird& pModule, const data::TChavePedido& pKey, TServiceEnv& pServiceEnv) {
    const std::string vWhat =
        "FRetornaPedido " + FAscii(pKey.CodEmpresa) + " " + FAscii(pKey.CodPedido) + " " + FAscii(pKey.TipoPedido);
    // Cleared first, so the search below sees only trace lines this call wrote.
    pServiceEnv.vTrace.clear();
    const std::string vDocument = pModule.FRetornaPedidoCabecalho(&pKey);
    if (!vDocument.empty()) {
      PLine(true, vWhat + ": document of " + std::to_string(vDocument.size()) + " bytes");
      return;
    }
    // The operation logs its failure and answers empty; its trace says why.
    const std::string& vTrace = pServiceEnv.vTrace;
    // Only the first ERRO entry counts. For "ERRO   : [E] no table\r\n" the message starts after
    // "] " and stops at CRLF, giving "no table".
    const std::size_t vError = vTrace.find(cTraceErro);
    if (vError == std::string::npos) {
      PLine(false, vWhat + ": empty answer, no error: no such order in the store database");
      return;
    }
    // Without "] " the message is empty; without CRLF the rest of the trace is taken, since npos
    // makes the length run to the end.
    const std::size_t vStart = vTrace.find("] ", vError);
    const std::size_t vEnd = vTrace.find("\r\n", vError);
    const std::string vMessage = vStart == std::string::npos ? std::string()
                                                             : vTrace.substr(vStart + 2, vEnd - vStart - 2);
    PLine(false, vWhat + ": empty answer: " + FOneLine(vMessage));
  }

  port::IEnv& vEnv;
  ICheckSystem& vSystem;
  // Held by reference, so the options must outlive the check, as they do within
  // FRunDeploymentCheck.
  const TCheckOptions& vOptions;
  std::string vDirectory;
  unsigned vUid = 0;
  std::string vUser;
  std::string vGroup;
  std::string vFirebird;
  std::string vFirebirdLock;
  std::string vConfigurationFile;
  // Filled by FCheckConfiguration; FRun, the attach and several messages read it afterwards.
  data::TBancoDeDados vDados;
  int vFailures = 0;
};

}  // namespace

// Runs every check once and returns 0 when no line failed, otherwise 1.
int FRunDeploymentCheck(port::IEnv& pEnv, ICheckSystem& pSystem, const TCheckOptions& pOptions) {
  TDeploymentCheck vCheck(pEnv, pSystem, pOptions);
  return vCheck.FRun();
}

// A leading slash makes a File address. The inet schemes and the host:path forms make Server
// addresses. Anything else is returned as default-constructed.
TDatabaseAddress FParseDatabaseAddress(const std::string& pCaminho) {
  TDatabaseAddress vAddress;
  if (!pCaminho.empty() && pCaminho[0] == '/') {
    vAddress.vKind = TDatabaseAddress::TKind::File;
    vAddress.vPath = pCaminho;
    return vAddress;
  }
  // Host and port: "host", "host<separator>port", "[v6 address]..." alike.
  auto FServer = [&vAddress](std::string pHostPort, char pSeparator, std::string pPath) {
    std::size_t vFrom = 0;
    if (!pHostPort.empty() && pHostPort[0] == '[') {
      vFrom = pHostPort.find(']');
      // An opening bracket without a closing one gives up.
      if (vFrom == std::string::npos) return vAddress;
    }
    std::string vPort = cDefaultPort;
    if (const std::size_t vAt = pHostPort.find(pSeparator, vFrom); vAt != std::string::npos) {
      vPort = pHostPort.substr(vAt + 1);
      pHostPort.resize(vAt);
    }
    if (pHostPort.size() > 2 && pHostPort.front() == '[' && pHostPort.back() == ']')
      pHostPort = pHostPort.substr(1, pHostPort.size() - 2);
    if (pHostPort.empty() || vPort.empty() || pPath.empty()) return vAddress;
    vAddress.vKind = TDatabaseAddress::TKind::Server;
    vAddress.vHost = std::move(pHostPort);
    vAddress.vPort = std::move(vPort);
    vAddress.vPath = std::move(pPath);
    return vAddress;
  };
  // inet://host[:port]/path, and its inet4:// and inet6:// forms.
  for (std::string_view vScheme : {"inet://", "inet4://", "inet6://"}) {
    if (pCaminho.size() > vScheme.size() &&
        FEqualsNoCase(std::string_view(pCaminho).substr(0, vScheme.size()), vScheme)) {
      const std::string vRest = pCaminho.substr(vScheme.size());
      // The size test above guarantees vRest is non-empty. If a bracket is never closed, find
      // starts at npos and the address is left unchanged.
      const std::size_t vSlash = vRest.find('/', vRest[0] == '[' ? vRest.find(']') : 0);
      if (vSlash == std::string::npos) return vAddress;
      return FServer(vRest.substr(0, vSlash), ':', vRest.substr(vSlash + 1));
    }
  }
  // host:path and host/port:path.
  const std::size_t vColon = pCaminho.find(':', !pCaminho.empty() && pCaminho[0] == '[' ? pCaminho.find(']') : 0);
  if (vColon == std::string::npos || vColon == 0) return vAddress;
  return FServer(pCaminho.substr(0, vColon), '/', pCaminho.substr(vColon + 1));
}

// firebird.conf is read line by line. Left blanks are trimmed, text is cut at '#', and a line
// needs an '='. The key is compared without case, and the last non-empty ServerMode wins,
// defaulting to "Super". "  ServerMode = Classic # x" yields "Classic".
std::string FServerMode(const std::string& pFirebirdConf) {
  std::string vMode = "Super";
  std::size_t vStart = 0;
  while (vStart < pFirebirdConf.size()) {
    std::size_t vEnd = pFirebirdConf.find('\n', vStart);
    if (vEnd == std::string::npos) vEnd = pFirebirdConf.size();
    std::string vLine = FTrimmedLeft(std::string_view(pFirebirdConf).substr(vStart, vEnd - vStart));
    vStart = vEnd + 1;
    // Cutting the comment before looking for '=' keeps a commented-out "# ServerMode = Super" from
    // counting.
    if (const std::size_t vHash = vLine.find('#'); vHash != std::string::npos) vLine.resize(vHash);
    const std::size_t vEquals = vLine.find('=');
    if (vEquals == std::string::npos) continue;
    std::string vKey = vLine.substr(0, vEquals);
    while (!vKey.empty() && (vKey.back() == ' ' || vKey.back() == '\t')) vKey.pop_back();
    if (!FEqualsNoCase(vKey, "ServerMode")) continue;
    std::string vValue = FTrimmedLeft(std::string_view(vLine).substr(vEquals + 1));
    while (!vValue.empty() && (vValue.back() == ' ' || vValue.back() == '\t' || vValue.back() == '\r'))
      vValue.pop_back();
    if (!vValue.empty()) vMode = vValue;
  }
  return vMode;
}

bool FIsClassic(const std::string& pServerMode) {
  // MultiProcess is the engine's older name for Classic.
  return FEqualsNoCase(pServerMode, "Classic") || FEqualsNoCase(pServerMode, "MultiProcess");
}

// The first problem found is reported. The checks run in this order: ';' or '#' after a blank,
// then matching quotes around the value, then any byte below space or DEL, then, for user names, a
// space. "abc ;x" fails as a comment and "'pw'" as quoted, while an empty value passes.
std::string FValueProblem(const std::string& pValue, bool pIsUserName) {
  for (std::size_t i = 1; i < pValue.size(); ++i) {
    if ((pValue[i] == ';' || pValue[i] == '#') && (pValue[i - 1] == ' ' || pValue[i - 1] == '\t'))
      return "looks like it carries an inline comment: a value runs to the end of its line; "
             "put the comment on a line of its own";
  }
  if (pValue.size() >= 2 && (pValue.front() == '"' || pValue.front() == '\'') && pValue.back() == pValue.front())
    return "is in quotes, which are kept as part of the value: remove them";
  // Bytes of 0x80 and above compare as unsigned and pass, so UTF-8 text is not flagged; a tab
  // fails here before the user-name test.
  for (const char c : pValue) {
    if (static_cast<unsigned char>(c) < ' ' || c == '\x7F')
      return "has a tab or control character inside: retype the value";
  }
  if (pIsUserName && pValue.find(' ') != std::string::npos)
    return "has blanks inside: a user name has none; retype the value";
  return {};
}

// Keeps configuration and system text from putting control bytes on the output, while staying one
// byte per printable character.
std::string FAscii(std::string_view pText) {
  static constexpr char cHex[] = "0123456789ABCDEF";
  std::string vResult;
  vResult.reserve(pText.size());
  for (const char c : pText) {
    const auto b = static_cast<unsigned char>(c);
    // Printable ASCII is kept as is; every other byte becomes \x and two uppercase hex digits, so
    // a tab becomes \x09.
    if (b >= 0x20 && b <= 0x7E) {
      vResult += c;
    } else {
      vResult += "\\x";
      vResult += cHex[b >> 4];
      vResult += cHex[b & 0xF];
    }
  }
  return vResult;
}

}  // namespace app
