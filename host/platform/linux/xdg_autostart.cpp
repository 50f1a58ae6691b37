#include "host/platform/linux/xdg_autostart.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>

namespace host_platform {

namespace {

QString configHome() {
  // A relative value is invalid and ignored, as the base directory rules say.
  const QString value = qEnvironmentVariable("XDG_CONFIG_HOME");
  if (!value.isEmpty() && QDir::isAbsolutePath(value)) return value;
  return QDir::homePath() + QStringLiteral("/.config");
}

// One argument of an Exec line: in double quotes, with the characters that are special
// inside them escaped, and "%" doubled so it is not read as a field code.
QString quotedExecArgument(const QString& argument) {
  QString quoted = QStringLiteral("\"");
  for (QChar c : argument) {
    if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') quoted += u'\\';
    if (c == u'%') quoted += u'%';
    quoted += c;
  }
  return quoted + u'"';
}

// A string value of a desktop entry: backslashes and control characters escaped.
QString escapedValue(const QString& value) {
  QString escaped;
  for (QChar c : value) {
    if (c == u'\\')
      escaped += QStringLiteral("\\\\");
    else if (c == u'\n')
      escaped += QStringLiteral("\\n");
    else if (c == u'\t')
      escaped += QStringLiteral("\\t");
    else if (c == u'\r')
      escaped += QStringLiteral("\\r");
    else
      escaped += c;
  }
  return escaped;
}

}  // namespace

XdgAutostartStore::XdgAutostartStore(QString programPath) : programPath_(std::move(programPath)) {}

QString XdgAutostartStore::entryPath() const { return configHome() + QStringLiteral("/autostart/TALVORIN.desktop"); }

bool XdgAutostartStore::write(bool enable) {
  const QString path = entryPath();
  if (!enable) return !QFileInfo::exists(path) || QFile::remove(path);

  if (programPath_.isEmpty()) return false;
  if (!QDir().mkpath(QFileInfo(path).path())) return false;
  const QString entry = QStringLiteral("[Desktop Entry]\nType=Application\nName=TALVORIN\nExec=") +
                        escapedValue(quotedExecArgument(programPath_)) + u'\n';
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write(entry.toUtf8());
  return file.commit();
}

bool XdgAutostartStore::isEnabled() const {
  QFile file(entryPath());
  if (!file.open(QIODevice::ReadOnly)) return false;
  bool inEntry = false;
  bool hasCommand = false;
  bool hidden = false;
  for (const QByteArray& raw : file.readAll().split('\n')) {
    const QByteArray line = raw.trimmed();
    if (line.startsWith('[')) {
      inEntry = line == "[Desktop Entry]";
      continue;
    }
    if (!inEntry) continue;
    const qsizetype equals = line.indexOf('=');
    if (equals < 0) continue;
    const QByteArray key = line.left(equals).trimmed();
    const QByteArray value = line.mid(equals + 1).trimmed();
    if (key == "Exec") hasCommand = !value.isEmpty();
    if (key == "Hidden") hidden = value == "true";
  }
  return hasCommand && !hidden;
}

}  // namespace host_platform
