/*
 * Keeps flags and lists of texts in an INI file through QSettings, and turns the error status of
 * QSettings into exceptions. Reads go through read(), which syncs with the file before it looks up
 * the key, and writes end in flush(), which syncs after setValue. An absent key gives nullopt,
 * while a value that is no flag word makes readBool throw, so a caller can tell unset from
 * unusable.
 */
#include "core/settings/platform_preferences.h"

#include <QtCore/QDir>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>

namespace {

class IniPreferences final : public PlatformPreferences {
 public:
  explicit IniPreferences(const QString& path) : settings_(path, QSettings::IniFormat) {}

  std::optional<bool> readBool(const QString& key) override {
    const std::optional<QVariant> value = read(key);
    if (!value) return std::nullopt;
    // The INI file keeps words: only what a flag was written as reads as one.
    const QString text = value->toString();
    if (text == QLatin1String("true")) return true;
    if (text == QLatin1String("false")) return false;
    throw PlatformPreferencesError(QStringLiteral("preference %1 is not a flag").arg(key));
  }

  std::optional<QStringList> readStringList(const QString& key) override {
    const std::optional<QVariant> value = read(key);
    if (!value) return std::nullopt;
    if (value->typeId() == QMetaType::QStringList) return value->toStringList();
    // A list of one item reads back as a plain text.
    if (value->typeId() == QMetaType::QString) return QStringList{value->toString()};
    throw PlatformPreferencesError(QStringLiteral("preference %1 is not a list of texts").arg(key));
  }

  void writeBool(const QString& key, bool value) override {
    // Exactly the two words readBool accepts; "1" or "True" would make it throw.
    settings_.setValue(key, value ? QStringLiteral("true") : QStringLiteral("false"));
    flush();
  }

  void writeStringList(const QString& key, const QStringList& value) override {
    settings_.setValue(key, value);
    flush();
  }

 private:
  std::optional<QVariant> read(const QString& key) {
    // Picks up changes that another process made to the file, and lets status() report a file that
    // cannot be read or parsed.
    settings_.sync();
    if (settings_.status() != QSettings::NoError)
      throw PlatformPreferencesError(QStringLiteral("cannot read the preferences file %1").arg(settings_.fileName()));
    // Asked separately because value() gives an invalid QVariant for an absent key, which the
    // callers would take for a value of the wrong type.
    if (!settings_.contains(key)) return std::nullopt;
    return settings_.value(key);
  }

  void flush() {
    // setValue only changes memory. The file is written here, so status() can show a failed write
    // only after this call.
    settings_.sync();
    if (settings_.status() != QSettings::NoError)
      throw PlatformPreferencesError(QStringLiteral("cannot write the preferences file %1").arg(settings_.fileName()));
  }

  QSettings settings_;
};

}  // namespace

std::shared_ptr<PlatformPreferences> iniPlatformPreferences(const QString& path) {
  return std::make_shared<IniPreferences>(path);
}

const Provider<PlatformPreferences> platformPreferencesProvider{
    "platformPreferencesProvider", [](ServiceContainer&) {
      // Worked out when the provider runs, not during static initialization: AppConfigLocation
      // depends on the application's names, which have to be set by then.
      return iniPlatformPreferences(QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
                                        .filePath(QStringLiteral("preferences.ini")));
    }};
