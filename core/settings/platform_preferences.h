#pragma once

// The platform's key-value preferences store: a few screen settings of this computer's user
// that live outside the database ("catalog.compact", "catalog.hidden"). On Linux and Windows
// an INI file in the user's configuration folder.

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>
#include <optional>

#include "core/container/service_container.h"
#include "core/diagnostics/stack_trace.h"

// The store could not be read or written, or a value is not of the type asked for.
class PlatformPreferencesError : public TracedError {
 public:
  using TracedError::TracedError;
};

class PlatformPreferences {
 public:
  virtual ~PlatformPreferences() = default;
  // None when the key is not set.
  virtual std::optional<bool> readBool(const QString& key) = 0;
  virtual std::optional<QStringList> readStringList(const QString& key) = 0;
  // Written through at once.
  virtual void writeBool(const QString& key, bool value) = 0;
  virtual void writeStringList(const QString& key, const QStringList& value) = 0;
};

// An INI file at that path (created on the first write).
std::shared_ptr<PlatformPreferences> iniPlatformPreferences(const QString& path);

// The INI file "preferences.ini" in the application's configuration folder.
extern const Provider<PlatformPreferences> platformPreferencesProvider;
