#include "tests/support/throwaway_home.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <cstdio>
#include <cstdlib>

ThrowAwayHome::ThrowAwayHome() : dir_(QDir::tempPath() + QStringLiteral("/talvorin-test-home-XXXXXX")) {
  const auto fail = [](const QString& what) {
    std::fprintf(stderr, "cannot make the tests' own home: %s\n", qPrintable(what));
    std::exit(2);
  };
  if (!dir_.isValid()) fail(dir_.errorString());
  const QString home = dir_.path();
  struct Folder {
    const char* variable;
    const char* path;
  };
  // The defaults of the XDG rules, set all the same so that nothing falls back on the
  // user's account entry.
  const Folder folders[] = {{"XDG_CONFIG_HOME", "/.config"},
                            {"XDG_DATA_HOME", "/.local/share"},
                            {"XDG_CACHE_HOME", "/.cache"},
                            {"XDG_STATE_HOME", "/.local/state"},
                            {"XDG_RUNTIME_DIR", "/.runtime"}};
  for (const Folder& f : folders) {
    const QString path = home + QLatin1String(f.path);
    if (!QDir().mkpath(path)) fail(path);
    qputenv(f.variable, QFile::encodeName(path));
  }
  // Qt refuses a runtime folder that others can enter.
  QFile::setPermissions(home + QStringLiteral("/.runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  qputenv("HOME", QFile::encodeName(home));
  // No test reaches the maker's cloud service: unless a test points the client at a fake, every
  // call goes to a closed port of this machine and fails at once as "network".
  if (qEnvironmentVariableIsEmpty("TALVORIN_CLOUD_BASE")) qputenv("TALVORIN_CLOUD_BASE", "http://127.0.0.1:9");
}
