#pragma once

// The text styles of one theme. The interface language picks the face: Arabic screens set
// IBM Plex Sans Arabic with Inter behind it, every other language the reverse.

#include <QtQml/qqmlregistration.h>
#include <QtCore/QObject>
#include <QtCore/QtNumeric>
#include <QtGui/QColor>
#include <QtGui/QFont>

class TvTextStyle : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("text styles come from TvThemeX.text")
  Q_PROPERTY(QFont font READ font CONSTANT)
  Q_PROPERTY(qreal size READ size CONSTANT)
  Q_PROPERTY(int weight READ weight CONSTANT)
  Q_PROPERTY(QColor color READ color CONSTANT)
  // A multiple of the font size, as the line box height.
  Q_PROPERTY(qreal lineHeight READ lineHeight CONSTANT)
  Q_PROPERTY(qreal letterSpacing READ letterSpacing CONSTANT)

 public:
  struct StyleValues {
    QStringList families;
    qreal size = 14;
    int weight = 400;
    QColor color;
    qreal lineHeight = 1.3;
    qreal letterSpacing = 0;
  };
  explicit TvTextStyle(const StyleValues& values, QObject* parent = nullptr);

  QFont font() const { return font_; }
  qreal size() const { return values_.size; }
  int weight() const { return values_.weight; }
  QColor color() const { return values_.color; }
  qreal lineHeight() const { return values_.lineHeight; }
  qreal letterSpacing() const { return values_.letterSpacing; }
  QStringList families() const { return values_.families; }

  // The same face at another weight and, when size is above 0, another size; another letter
  // spacing when given (not NaN).
  Q_INVOKABLE QFont fontWith(int weight, qreal size = 0, qreal letterSpacing = qQNaN()) const;

  // A font of these families at a size in logical pixels (sizes may be fractional).
  static QFont makeFont(const QStringList& families, qreal size, int weight, qreal letterSpacing);

 private:
  StyleValues values_;
  QFont font_;
};

class TvTextTheme : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("the text theme comes from TvThemeX.text")
  Q_PROPERTY(QString family READ family CONSTANT)
  Q_PROPERTY(TvTextStyle* displayLarge MEMBER displayLarge CONSTANT)
  Q_PROPERTY(TvTextStyle* displayMedium MEMBER displayMedium CONSTANT)
  Q_PROPERTY(TvTextStyle* displaySmall MEMBER displaySmall CONSTANT)
  Q_PROPERTY(TvTextStyle* headlineLarge MEMBER headlineLarge CONSTANT)
  Q_PROPERTY(TvTextStyle* headlineMedium MEMBER headlineMedium CONSTANT)
  Q_PROPERTY(TvTextStyle* headlineSmall MEMBER headlineSmall CONSTANT)
  Q_PROPERTY(TvTextStyle* titleLarge MEMBER titleLarge CONSTANT)
  Q_PROPERTY(TvTextStyle* titleMedium MEMBER titleMedium CONSTANT)
  Q_PROPERTY(TvTextStyle* titleSmall MEMBER titleSmall CONSTANT)
  Q_PROPERTY(TvTextStyle* bodyLarge MEMBER bodyLarge CONSTANT)
  Q_PROPERTY(TvTextStyle* bodyMedium MEMBER bodyMedium CONSTANT)
  Q_PROPERTY(TvTextStyle* bodySmall MEMBER bodySmall CONSTANT)
  Q_PROPERTY(TvTextStyle* labelLarge MEMBER labelLarge CONSTANT)
  Q_PROPERTY(TvTextStyle* labelMedium MEMBER labelMedium CONSTANT)
  Q_PROPERTY(TvTextStyle* labelSmall MEMBER labelSmall CONSTANT)

 public:
  // onSurface: the colour of every style but body small, which takes muted.
  TvTextTheme(const QString& language, const QColor& onSurface, const QColor& muted, QObject* parent = nullptr);

  QString family() const { return families_.value(0); }
  QStringList families() const { return families_; }

  TvTextStyle *displayLarge, *displayMedium, *displaySmall, *headlineLarge, *headlineMedium, *headlineSmall,
      *titleLarge, *titleMedium, *titleSmall, *bodyLarge, *bodyMedium, *bodySmall, *labelLarge, *labelMedium,
      *labelSmall;

 private:
  QStringList families_;
};

// "ar", "ar_MA" and "ar-MA" are all Arabic.
QString canonicalLanguage(const QString& language);
