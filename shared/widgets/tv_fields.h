#pragma once

// The logic of the form fields: the phone field's typing filter and country, the identifier
// field's icon, the password strength.

#include <QtQml/qqmlregistration.h>
#include <QtCore/QObject>
#include <QtCore/QVariantList>

struct PhoneCountry;

namespace tv_fields {
constexpr int kPhoneMaxLength = 20;
// What the phone input keeps of an edit from previous to next: the digits 0 to 9, "+" and
// white space, at most 20 characters; an edit past 20 on a full field is refused.
QString filterPhone(const QString& previous, const QString& next);
// The identifier field shows an at sign once the text holds "@" or an ASCII letter.
bool identifierLooksLikeEmail(const QString& text);
// The country's name in the interface language (L10n's text of its key).
QString countryName(const PhoneCountry& country);
}  // namespace tv_fields

class TvFields : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
 public:
  using QObject::QObject;
  Q_INVOKABLE QString filterPhone(const QString& previous, const QString& next) const {
    return tv_fields::filterPhone(previous, next);
  }
  Q_INVOKABLE bool identifierLooksLikeEmail(const QString& text) const {
    return tv_fields::identifierLooksLikeEmail(text);
  }
  // 0 weak, 1 medium, 2 strong.
  Q_INVOKABLE int passwordStrength(const QString& text) const;
};

// The country of a phone field: the process-wide picked dialling code, read when the field is
// made, and the countries of the picker, named in the interface language (they follow a change
// of language).
class TvPhoneCountry : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString code READ code NOTIFY countryChanged)
  Q_PROPERTY(QString flag READ flag NOTIFY countryChanged)
  Q_PROPERTY(QString name READ name NOTIFY countryChanged)
  // "+212"
  Q_PROPERTY(QString dialLabel READ dialLabel NOTIFY countryChanged)
  // Morocco's numbers get a hint ("6 12 34 56 78"); other countries none.
  Q_PROPERTY(bool showsMoroccanHint READ showsMoroccanHint NOTIFY countryChanged)
  // One entry per country in table order: { code, label: flag, two spaces, name, two spaces, "+code" }.
  Q_PROPERTY(QVariantList countries READ countries NOTIFY countryChanged)

 public:
  explicit TvPhoneCountry(QObject* parent = nullptr);

  QString code() const { return code_; }
  QString flag() const;
  QString name() const;
  QString dialLabel() const { return QStringLiteral("+") + code_; }
  bool showsMoroccanHint() const { return code_ == QLatin1String("212"); }
  QVariantList countries() const;

  // Sets the picked dialling code at once and tells the field.
  Q_INVOKABLE void pick(const QString& code);

 signals:
  void countryChanged();
  void picked(const QString& code);

 private:
  QString code_;
};
