/*
 * Exposes the layout rules of the settings lists to QML without keeping any state: each member
 * forwards to the core. A caller folds the typed text once with foldQuery and passes the result on
 * to visibleTiles and arrange.
 */
#pragma once

// The settings lists' logic (core/settings/settings_list.h) for QML, as the singleton
// SettingsLayout of the kit.

#include <QtQml/qqmlregistration.h>
#include <QtCore/QObject>

#include "core/settings/settings_list.h"

// The same for QML, as the singleton SettingsLayout.
class SettingsLayout : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(double wideFrom READ wideFrom CONSTANT)
  Q_PROPERTY(double cellHeight READ cellHeight CONSTANT)

 public:
  using QObject::QObject;
  // Constants of the core, offered as properties so that QML need not repeat the numbers.
  static double wideFrom() { return settings_layout::kWideFrom; }
  static double cellHeight() { return settings_layout::kGridCellHeight; }

  Q_INVOKABLE static QString foldQuery(const QString& typed) { return settings_layout::foldQuery(typed); }
  Q_INVOKABLE static QString fold(const QString& text);
  Q_INVOKABLE static double maxWidth(double windowWidth) { return settings_layout::settingsMaxWidth(windowWidth); }
  // Expects a query that is already folded; the text is passed on as it is.
  Q_INVOKABLE static QVariantList visibleTiles(const QVariantList& tiles, const QString& foldedQuery) {
    return settings_layout::visibleTiles(tiles, foldedQuery);
  }
  // {noResults, children}
  Q_INVOKABLE static QVariantMap arrange(const QVariantList& children, const QString& foldedQuery, double width,
                                         const QString& generalTitle);
  // Depends on the width and spacing given, so QML must ask again when either changes.
  Q_INVOKABLE static int gridColumns(double width, double spacing) {
    return settings_layout::gridColumns(width, spacing);
  }
};
