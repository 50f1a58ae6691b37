/*
 * Bridges the arranging and folding functions of the core to QML, turning their results into types
 * that QML can read.
 */
#include "shared/widgets/settings_layout.h"

#include "core/text/search_fold.h"

QString SettingsLayout::fold(const QString& text) { return foldForSearch(text); }

QVariantMap SettingsLayout::arrange(const QVariantList& children, const QString& foldedQuery, double width,
                                    const QString& generalTitle) {
  const settings_layout::Arranged a = settings_layout::arrange(children, foldedQuery, width, generalTitle);
  // The keys are the names QML reads, so renaming one breaks its readers silently.
  return {{QStringLiteral("noResults"), a.noResults}, {QStringLiteral("children"), a.children}};
}
