/*
 * Backs the preferences interface with a public map that a test can fill beforehand and inspect
 * afterwards, with switches to start and stop failures between calls.
 */
#pragma once

#include <QtCore/QMap>
#include <QtCore/QVariant>

#include "core/settings/platform_preferences.h"

// Preferences held in memory; failReads / failWrites make every read or write fail.
class FakePlatformPreferences final : public PlatformPreferences {
 public:
  QMap<QString, QVariant> values;
  bool failReads = false;
  bool failWrites = false;

  std::optional<bool> readBool(const QString& key) override {
    if (failReads) throw PlatformPreferencesError(QStringLiteral("cannot read"));
    // A missing key gives nullopt, which lets a caller tell a setting never written from a stored
    // false.
    if (!values.contains(key)) return std::nullopt;
    return values.value(key).toBool();
  }
  std::optional<QStringList> readStringList(const QString& key) override {
    if (failReads) throw PlatformPreferencesError(QStringLiteral("cannot read"));
    if (!values.contains(key)) return std::nullopt;
    return values.value(key).toStringList();
  }
  void writeBool(const QString& key, bool value) override {
    // Thrown before the insert, so a failed write leaves the earlier value in place.
    if (failWrites) throw PlatformPreferencesError(QStringLiteral("cannot write"));
    values.insert(key, value);
  }
  void writeStringList(const QString& key, const QStringList& value) override {
    if (failWrites) throw PlatformPreferencesError(QStringLiteral("cannot write"));
    values.insert(key, value);
  }
};
