/*
 * Appends text entries to one open file, with credentials blanked from all but the start line, and
 * flushes them at once. Notes, errors and the two process-wide hooks all pass through write(),
 * which holds the mutex around the file handle and drops the entry when no file is open. Starting
 * opens the file first and installs the hooks last, so a failed open leaves the process's handlers
 * as they were. Stopping takes the hooks off before it closes the file.
 */
#include "core/diagnostics/crash_log.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>
#include <QtCore/QSysInfo>

#include <cstdio>
#include <mutex>

#include "core/diagnostics/stack_trace.h"

namespace {

// Guards gFile and gPath, which are set and cleared together. It is not recursive, so nothing may
// call write() while holding it.
std::mutex gMutex;
std::FILE* gFile = nullptr;
QString gPath;
QtMessageHandler gPreviousHandler = nullptr;
bool gHandlerInstalled = false;
std::terminate_handler gPreviousTerminate = nullptr;
bool gTerminateInstalled = false;
// Per thread: a Qt warning raised during a write comes back through messageHandler on the same
// thread and would lock gMutex twice. Other threads keep their own flag and wait for the mutex, so
// their entries are not dropped.
thread_local bool tInsideWrite = false;

QString localIsoNow() { return QDateTime::currentDateTime().toString(Qt::ISODateWithMs); }

// `redact` is false only for this file's own texts, which hold no secret: the start line
// would otherwise compile every redaction pattern before the first frame.
void write(const QString& entry, bool redact = true) {
  if (tInsideWrite) return;
  tInsideWrite = true;
  {
    std::lock_guard lock(gMutex);
    if (gFile) {
      const QByteArray bytes = (redact ? redactSecrets(entry) : entry).toUtf8() + '\n';
      // The flush hands the entry to the system right away, so it outlives the abort that ends
      // terminateHandler.
      if (std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), gFile) ==
          static_cast<size_t>(bytes.size()))
        std::fflush(gFile);
    }
  }
  tInsideWrite = false;
}

const char* messageTypeName(QtMsgType type) {
  switch (type) {
    case QtDebugMsg:
      return "QtDebugMsg";
    case QtInfoMsg:
      return "QtInfoMsg";
    case QtWarningMsg:
      return "QtWarningMsg";
    case QtCriticalMsg:
      return "QtCriticalMsg";
    case QtFatalMsg:
      return "QtFatalMsg";
  }
  return "QtMsg";
}

// Debug and info messages are only passed on. The previous handler runs last and outside the
// mutex, so a fatal message is in the file before Qt aborts.
void messageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg) {
    QString description = message;
    // Qt leaves the file null when the build records no message context.
    if (context.file) description += QStringLiteral(" (%1:%2)").arg(QString::fromUtf8(context.file)).arg(context.line);
    write(QString::fromLatin1(messageTypeName(type)) + QStringLiteral(": ") + description + QLatin1Char('\n') +
          captureStackTrace(1));
  }
  if (gPreviousHandler) gPreviousHandler(type, context, message);
}

[[noreturn]] void terminateHandler() {
  // Null when terminate was called with no exception in flight, such as for a joinable thread
  // being destroyed; then nothing is logged.
  if (auto error = std::current_exception()) logUncaught(error);
  if (gPreviousTerminate) gPreviousTerminate();
  std::abort();
}

}  // namespace

QString applicationSupportFolder() { return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation); }

void startCrashLog() { startCrashLog(applicationSupportFolder()); }

void startCrashLog(const QString& folder) {
  {
    std::lock_guard lock(gMutex);
    // A second start while the log is open changes nothing, even when it names another folder.
    if (gFile) return;
    if (folder.isEmpty() || !QDir().mkpath(folder)) return;
    const QString path = QDir(folder).filePath(QStringLiteral("talvorin_log.txt"));
    QFileInfo info(path);
    // The size is checked only here, so a file may grow past the limit during a run and is dropped
    // at the next start. When it can't be removed, there is no log.
    if (info.exists() && info.size() > kCrashLogMaxBytes && !QFile::remove(path)) return;
    gFile = std::fopen(QFile::encodeName(path).constData(), "ab");
    if (!gFile) return;
    gPath = path;
  }
  // write() takes gMutex itself, so the block above must have released it.
  write(QStringLiteral("--- start ") + localIsoNow() + QStringLiteral(" (") + QSysInfo::prettyProductName() +
            QStringLiteral(")"),
        false);
  if (!gHandlerInstalled) {
    // The flag keeps messageHandler from being saved as its own predecessor, which would make it
    // call itself without end.
    gPreviousHandler = qInstallMessageHandler(messageHandler);
    gHandlerInstalled = true;
  }
  if (!gTerminateInstalled) {
    gPreviousTerminate = std::set_terminate(terminateHandler);
    gTerminateInstalled = true;
  }
}

// Harmless when the log never opened or is already stopped: the flags and the null gFile skip each
// step.
void stopCrashLog() {
  if (gHandlerInstalled) {
    qInstallMessageHandler(gPreviousHandler);
    gPreviousHandler = nullptr;
    gHandlerInstalled = false;
  }
  if (gTerminateInstalled) {
    std::set_terminate(gPreviousTerminate);
    gPreviousTerminate = nullptr;
    gTerminateInstalled = false;
  }
  // Waits for a write in progress, so the file is not closed under it; later writes find gFile
  // null and do nothing.
  std::lock_guard lock(gMutex);
  if (gFile) std::fclose(gFile);
  gFile = nullptr;
  gPath.clear();
}

QString crashLogPath() {
  std::lock_guard lock(gMutex);
  return gPath;
}

void logNote(const QString& text) { write(localIsoNow() + QLatin1Char(' ') + text); }

void logError(const QString& text, const QString& stack) {
  write(QStringLiteral("Error: ") + text + QLatin1Char('\n') + stack);
}

// Rethrowing is how the exception's type is recovered. The pointer must not be null, which
// terminateHandler checks before calling.
void logUncaught(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const TracedError& e) {
    logError(QString::fromUtf8(e.what()), e.stackTrace());
  } catch (const std::exception& e) {
    logError(QString::fromUtf8(e.what()), captureStackTrace(1));
  } catch (...) {
    logError(QStringLiteral("unknown exception"), captureStackTrace(1));
  }
}

// Each pattern captures the name and separator before the secret, and the replacement puts them
// back, so the entry still shows which field was there. The patterns are compiled once, on the
// first call.
QString redactSecrets(const QString& text) {
  static const QString kBlank = QStringLiteral("[redacted]");
  static const QRegularExpression bearer(QStringLiteral(R"re((?i)\b(bearer)\s+[A-Za-z0-9\-._~+/=]+)re"));
  static const QRegularExpression header(
      QStringLiteral(R"re((?i)\b(authorization|proxy-authorization)(\s*[:=]\s*)[^\r\n,;]+)re"));
  // Every cookie of the header, not only the first.
  static const QRegularExpression cookie(QStringLiteral(R"re((?i)\b(cookie)(\s*[:=]\s*)[^\r\n,]+)re"));
  // A JSON member whose name holds one of the words; its value a string or a number.
  static const QRegularExpression jsonValue(QStringLiteral(
      R"re((?i)("[a-z_.]*(?:token|password|passwd|secret|pin|pin_hash|password_hash|proof|authorization)[a-z_]*"\s*:\s*)(?:"(?:[^"\\]|\\.)*"|-?[0-9][0-9.eE+-]*))re"));
  // The same inside a quoted text (QDebug writes a body with its quotes escaped).
  static const QRegularExpression escapedJsonValue(QStringLiteral(
      R"re((?i)(\\"[a-z_.]*(?:token|password|passwd|secret|pin|pin_hash|password_hash|proof|authorization)[a-z_]*\\"\s*:\s*)(?:\\"(?:[^"\\]|\\[^"])*\\"|-?[0-9][0-9.eE+-]*))re"));
  // key=value; "pin" only as a name of its own (pin=, user.pin=, pinCode=), not inside "shipping".
  static const QRegularExpression pair(QStringLiteral(
      R"re((?i)\b([a-z_.]*(?:token|password|passwd|secret|pin_hash|password_hash)[a-z_]*=|(?:[a-z_.]*[_.])?pin(?:_?code)?=)[^\s&;,]+)re"));
  // The text form of a change set (a refused write carries it): "passwordHash: Value(…)",
  // and a setting whose key names a credential, "key: Value(cloud.token), value: Value(…)".
  // The value ends at the ")" that closes the field; NULL is no secret and stays readable.
  static const QRegularExpression changeSetValue(QStringLiteral(
      R"re((?i)\b((?:[a-z_.]*(?:token|password|passwd|secret|hash|proof)[a-z_.]*|(?:[a-z_.]*[_.])?pin(?:_?code)?)\s*:\s*Value\()(?!null\))[^\r\n]*?\)(?=,\s|\)|\s|$))re"));
  static const QRegularExpression settingValue(QStringLiteral(
      R"re((?i)(\bkey\s*:\s*Value\([^()\r\n]*(?:token|password|passwd|secret|proof|pin)[^()\r\n]*\),\s*value\s*:\s*Value\()(?!null\))[^\r\n]*?\)(?=,\s|\)|\s|$))re"));
  QString out = text;
  // The match takes in the closing bracket, so it is added again: "pin: Value(4821)" becomes "pin:
  // Value([redacted])".
  out.replace(changeSetValue, QStringLiteral("\\1") + kBlank + QLatin1Char(')'));
  out.replace(settingValue, QStringLiteral("\\1") + kBlank + QLatin1Char(')'));
  out.replace(bearer, QStringLiteral("\\1 ") + kBlank);
  // Works on what the bearer step left: "authorization: Bearer abc" is by now "authorization:
  // Bearer [redacted]", and here all after the colon becomes one "[redacted]".
  out.replace(header, QStringLiteral("\\1\\2") + kBlank);
  out.replace(cookie, QStringLiteral("\\1\\2") + kBlank);
  // The quotes are written anew, so a number turns into a string and the JSON stays well formed:
  // {"pin":4821} gives {"pin":"[redacted]"}.
  out.replace(jsonValue, QStringLiteral("\\1\"") + kBlank + QStringLiteral("\""));
  out.replace(escapedJsonValue, QStringLiteral("\\1\\\"") + kBlank + QStringLiteral("\\\""));
  out.replace(pair, QStringLiteral("\\1") + kBlank);
  return out;
}
