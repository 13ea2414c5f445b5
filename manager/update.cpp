// /UPDATE: the dialogue, the checks before the database is touched, and the
// screen of the run. The file work is update_run's.
#include <algorithm>

#include "common/database_rewrite.h"
#include "common/dates.h"
#include "common/program_exit.h"
#include "common/text_ops.h"
#include "common/transfer_database.h"
#include "common/transfer_line.h"
#include "manager/backup.h"
#include "manager/commands.h"
#include "manager/common_exit.h"
#include "manager/database_open.h"
#include "manager/database_refusal.h"
#include "manager/event_log.h"
#include "manager/field_editor.h"
#include "manager/keys.h"
#include "manager/manager_files.h"
#include "manager/manager_run.h"
#include "manager/screen.h"
#include "manager/update_run.h"

namespace korva::manager {
namespace {

const std::string kRule(72, kRuleChar);

// Workers reading the log at most: more add little, and each holds a
// stretch of the log and its names.
constexpr int kMostWorkers = 8;

void mark(ManagerRun& m, std::initializer_list<int> rows, bool on) {
  for (int row : rows)
    writeAt(m, on ? std::string(1, kMarker) : " ", row, 3, on ? m.palette.marker : m.palette.frame);
}

void clearRows(ManagerRun& m, int first, int last) {
  for (int row = first; row <= last; ++row)
    writeAt(m, std::string(72, ' '), row, 5, m.palette.frame);
}

// Asks until the answer is "Y"; Esc or "N" ends the run.
Ending confirm(ManagerRun& m, const std::string& question, int row, int answerCol) {
  writeAt(m, question, row, 5, m.palette.label);
  while (true) {
    const OrEnd<FieldResult> answer = askYesNo(m, row, answerCol);
    if (answer.ended()) return answer.end();
    if (answer->text == "Y") return {};
    if (answer->text.empty() || answer->text == "N") return commonExit(m);
  }
}

// The dialogue; returns the path of the transfer log.
OrEnd<std::string> askLogPath(ManagerRun& m, bool exists) {
  int pathRow = 13;
  if (exists) {
    if (Ending end = confirm(m, "Do you wish to update KORVA.DAT (Y/N)? ", 6, 44)) return *end;
    writeAt(m, "Do you wish to backup KORVA.DAT (Y/N)? ", 8, 5, m.palette.label);
    while (true) {
      const OrEnd<FieldResult> answer = askYesNo(m, 8, 44);
      if (answer.ended()) return answer.end();
      if (answer->key == kKeyEsc) return commonExit(m);
      if (answer->text == "N") m.run.backupOff = true;
      if (answer->text == "N" || answer->text == "Y") break;
    }
    pathRow = 10;
  } else {
    if (Ending end = confirm(m, "KORVA.DAT not found... Create it now (Y/N)? ", 6, 49)) return *end;
    writeAt(m, "This reads the whole of DOWNLOAD.TXT once, showing how far it has got.", 8, 5,
            m.palette.label);
    if (Ending end = confirm(m, "Are you sure you wish to proceed (Y/N)? ", 10, 45)) return *end;
  }
  writeAt(m, "Loc\\Name of DOWNLOAD.TXT? ", pathRow, 5, m.palette.label);
  std::string start = m.config.managerLogPath.substr(0, 41);
  start.resize(41, ' ');
  const OrEnd<FieldResult> answer =
      editField(m, start, true, m.palette.label, m.palette.editing, pathRow, 31);
  if (answer.ended()) return answer.end();
  if (answer->key == kKeyEsc || answer->text.empty()) return commonExit(m);
  return answer->text;
}

// The counters of the run; the screen is shown at most every 200 ms. The
// read and the rewrite ask for stop signals between their steps themselves.
class UpdateScreen : public UpdateProgress {
 public:
  explicit UpdateScreen(ManagerRun& m) : m_(m) {}

  void chunkDone(const ReadProgress& p) override {
    showNumber(m_, p.linesProcessed, 5, 22, 10);
    showNumber(m_, p.entriesThisPass, 7, 22, 10);
    showNumber(m_, p.readPosition, 9, 22, 10);
    writeAt(m_, p.lastDateText, 11, 22, m_.palette.value);
    int64_t now = m_.platform.clock.monotonicMs();
    if (now - lastShown_ >= 200) {
      refreshScreen(m_);
      lastShown_ = now;
    }
  }
  void sortingClass(int k) override {
    std::string letter = k == 0 ? "<" : k == 27 ? ">" : std::string(1, static_cast<char>('@' + k));
    writeAt(m_, letter, 17, 22, m_.palette.value);
    refreshScreen(m_);
  }

 private:
  ManagerRun& m_;
  int64_t lastShown_ = 0;
};

void drawScreen(ManagerRun& m, int64_t logLength) {
  clearRows(m, 4, 23);
  const int label = m.palette.label;
  writeAt(m, "Lines Processed:", 5, 5, label);
  writeAt(m, "Files This Pass:           (1000 different file names = 1 pass)", 7, 5, label);
  writeAt(m, "Bytes Processed:           (" + intToText(logLength) + " bytes total)", 9, 5, label);
  writeAt(m, "This Xfer Date :", 11, 5, label);
  writeAt(m, kRule, 13, 5, label);
  writeAt(m, "Processing File:       of       different files in this pass.", 15, 5, label);
  writeAt(m, "Sorting Letter :", 17, 5, label);
  writeAt(m, kRule, 19, 5, label);
  writeAt(m, "Start Time:", 21, 5, label);
  writeAt(m, timeText(m.platform.clock.now()), 21, 17, m.palette.value);
  writeAt(m, "Finish Time:", 21, 41, label);
}

// Lines dated more than a day ahead of the machine's date count nowhere;
// the caller log names them so that the sysop can mend the host's clock.
void logDatedAhead(ManagerRun& m, const UpdateEngine& engine) {
  TransferLineParser parser;
  for (const std::string& text : engine.datedAhead()) {
    TransferLine line;
    parser.read(text, line);
    logEventNotice(m, "Not counted, dated ahead: " + std::string(line.dateText) + " " +
                          std::string(line.fileName));
  }
  const int64_t more = engine.datedAheadCount() - static_cast<int64_t>(engine.datedAhead().size());
  if (more > 0) logEventNotice(m, "Not counted, dated ahead: " + intToText(more) + " more lines");
}

}  // namespace

RunEnd runUpdate(ManagerRun& m) {
  FileServices& files = m.files;
  showCommandTitle(m, " [ Create or Update Database (KORVA.DAT) ] ", 19);
  showBoardTitle(m);
  int64_t storedLength = files.fileSizeByName(kDatabaseFile);
  bool exists = storedLength >= 0;
  std::string logPath = m.config.managerLogPath;
  if (!m.switches.event) {
    const OrEnd<std::string> asked = askLogPath(m, exists);
    if (asked.ended()) return asked.end();
    logPath = *asked;
  }

  int log = files.openFile(logPath, platform::kRead, platform::kDenyNone);
  if (log < 0) return exitWithFileError(m, files.fileError, logPath);
  int64_t logLength = files.fileLength(log);
  // The files open from here on are closed when the run ends, however it
  // ends.
  int dat = -1;
  auto end = [&](RunEnd runEnd) {
    if (dat >= 0) files.closeFile(dat);
    files.closeFile(log);
    return runEnd;
  };

  bool existed = storedLength > 0;
  if (existed) {
    if (!m.switches.noTest && freeDiskSpace(files, "") < 4 * storedLength)
      return end(exitWithMessage(m, "Insufficient disk space to process KORVA.DAT"));
    showBackup(m, 12);
  } else if (int error = createDatabase(files); error != 0) {
    return end(exitWithFileError(m, error, kDatabaseFile, "create"));
  }
  const OrEnd<int> opened = openDatabaseOrEnd(m);
  if (opened.ended()) return end(opened.end());
  dat = *opened;
  // The grouping test of the stored records rides on the rewrite's reading
  // of them; wherever the run writes or fails before the rewrite, the test is
  // made on a pass of its own first, so that a damaged database is refused
  // before anything else, as by every command.
  const OrEnd<DatabaseHeader> stored = readHeaderForOwnCheck(m, dat);
  if (stored.ended()) {
    dat = -1;  // closed by the refusal
    return end(stored.end());
  }
  const DatabaseHeader& header = *stored;
  LogStart start = resumePosition(files, log, logLength, header, existed, m.config.databaseKind());

  drawScreen(m, logLength);
  mark(m, {5, 7, 9, 11}, true);
  UpdateScreen screen(m);
  const int workers = std::clamp(m.platform.system.usableProcessors(), 1, kMostWorkers);
  UpdateEngine engine(header, {start.afterCountedLog, latestTransferDay(m.platform.clock.now())},
                      workers);
  int64_t countedEnd = 0;
  const LogReading reading{files, log, start.position, logLength, workers, kStretch, m.stopSignals};
  const StretchRead read = foldTransferLog(reading, engine, screen, countedEnd);
  int readError = files.fileError;
  if (read == StretchRead::kStopped) {
    if (Ending stopped = stopIfAsked(m)) return end(*stopped);
  }
  mark(m, {5, 7, 9, 11}, false);
  bool tested = false;
  auto testFirst = [&]() -> Ending {
    if (tested) return {};
    tested = true;
    Ending refused = refuseDamagedDatabase(m, dat, header);
    if (refused) dat = -1;  // closed by the refusal
    return refused;
  };
  if (read != StretchRead::kDone) {
    if (Ending refused = testFirst()) return end(*refused);
    return end(exitWithFileError(m, readError, logPath, "read"));
  }
  if (m.switches.event && engine.datedAheadCount() > 0) {
    if (Ending refused = testFirst()) return end(*refused);
    logDatedAhead(m, engine);
  }
  if (!engine.changesRecords()) {
    if (Ending refused = testFirst()) return end(*refused);
  }

  mark(m, {15}, true);
  showNumber(m, static_cast<int64_t>(engine.distinctNames()), 15, 22, 5);
  showNumber(m, static_cast<int64_t>(engine.distinctNames()), 15, 32, 5);
  mark(m, {15}, false);
  mark(m, {17}, true);
  const UpdateCommit commit{log,       kDatabaseFile, logPath,
                            kWorkFile, countedEnd,    existed && !m.run.backupOff,
                            !tested,   m.stopSignals};
  const CommitResult result = commitUpdate(files, dat, header, commit, engine, screen);
  // The rewrite closed the database (dat is -1 now).
  if (result.stopped) {
    if (Ending stopped = stopIfAsked(m)) return end(*stopped);
  }
  mark(m, {17}, false);
  if (result.damaged) return end(exitWithMessage(m, kDamagedDatabase, kExitRefused));
  if (result.failure.failed()) {
    // The rewrite may have stopped before it tested every record.
    if (!tested) {
      if (Ending refused = refuseDamagedDatabaseFile(m)) return end(*refused);
    }
    return end(exitWithFileError(m, result.failure));
  }
  files.closeFile(log);

  std::string finished = timeText(m.platform.clock.now());
  writeAt(m, finished, 21, 55, m.palette.value);
  return finishCommand(m, "KORVA Database (KORVA.DAT) updated at: ", finished);
}

}  // namespace korva::manager
