#include <gtest/gtest.h>

#include <QtCore/QStringList>

#include "l10n/qml/l10n.h"

namespace {

QStringList gWarnings;

void keepWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtWarningMsg && context.category && QLatin1String(context.category) == QLatin1String("qml.l10n"))
    gWarnings << message;
}

}  // namespace

// Views show the texts of keys that view-models hand them; a key the catalogue lacks is said
// aloud in the category the QML tests fail on, never shown as an empty text in silence.
TEST(L10nMessagesTest, TextsByKeyAndTheKeysThatAreNone) {
  L10n& l10n = L10n::instance();
  ASSERT_TRUE(l10n.setLanguage(QStringLiteral("ar")));
  EXPECT_EQ(l10n.messages()->text(QStringLiteral("customersTitle")), l10n.customersTitle());
  EXPECT_EQ(l10n.messages()->text(QString()), QString());
  gWarnings.clear();
  const QtMessageHandler previous = qInstallMessageHandler(keepWarnings);
  EXPECT_EQ(l10n.messages()->text(QStringLiteral("customersTitel")), QString());
  qInstallMessageHandler(previous);
  ASSERT_EQ(gWarnings.size(), 1);
  EXPECT_TRUE(gWarnings.front().contains(QStringLiteral("customersTitel")));
  l10n.setLanguage(QStringLiteral("fr"));
}
