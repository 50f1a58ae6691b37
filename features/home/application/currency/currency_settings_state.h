#pragma once

// The currency card of the shop's settings: the dialling country of national phone numbers, the
// shop's currency and the text written after every amount. A choice takes effect at once in the
// whole run (the process-wide symbol and dialling code) and is stored for the next start.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

#include "core/container/service_container.h"
#include "core/money/currencies.h"

class AppDatabase;

class CurrencySettingsState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* services READ services WRITE setServices NOTIFY changed)
  Q_PROPERTY(QString interfaceLanguage READ interfaceLanguage WRITE setInterfaceLanguage NOTIFY changed)
  Q_PROPERTY(QString countryCode READ countryCode NOTIFY changed)
  Q_PROPERTY(QString countryFlag READ countryFlag NOTIFY changed)
  // The catalogue key of the country's name.
  Q_PROPERTY(QString countryNameKey READ countryNameKey NOTIFY changed)
  // "" until the stored code is read.
  Q_PROPERTY(QString currencyCode READ currencyCode NOTIFY changed)
  Q_PROPERTY(QString currencyFlag READ currencyFlag NOTIFY changed)
  // "MAD · Dirham marocain", or "—" without a known currency.
  Q_PROPERTY(QString currencyLine READ currencyLine NOTIFY changed)
  Q_PROPERTY(QString symbolField READ symbolField NOTIFY symbolFieldChanged)
  // What amounts show now, and an amount written with it.
  Q_PROPERTY(QString symbolHint READ symbolHint NOTIFY changed)
  Q_PROPERTY(QString example READ example NOTIFY changed)
  // {code, flag, nameKey, selected}, Morocco first.
  Q_PROPERTY(QVariantList countries READ countries NOTIFY changed)

 public:
  static constexpr int kSymbolMaxLength = 8;

  explicit CurrencySettingsState(QObject* parent = nullptr);

  QObject* services() const { return services_; }
  void setServices(QObject* services);
  void attach(std::shared_ptr<AppDatabase> database);
  const QString& interfaceLanguage() const { return language_; }
  void setInterfaceLanguage(const QString& language);

  QString countryCode() const;
  QString countryFlag() const;
  QString countryNameKey() const;
  const QString& currencyCode() const { return code_; }
  QString currencyFlag() const;
  QString currencyLine() const;
  const QString& symbolField() const { return symbolField_; }
  QString symbolHint() const;
  QString example() const;
  QVariantList countries() const;

  // Reads the stored currency; without one, shows the usual currency of the dialling country
  // (and writes nothing).
  QCoro::Task<void> load();

  Q_INVOKABLE void pickCountry(const QString& code);
  Q_INVOKABLE void pickCurrency(const QString& code);
  // Each change of the field: the symbol takes effect at once and is stored trimmed.
  Q_INVOKABLE void setSymbol(const QString& text);
  // {code, flag, name, selected} of the currencies matching the search (the picker's list).
  Q_INVOKABLE QVariantList currencies(const QString& search) const;

  // The symbol a picked currency brings: none for the dirham, else its symbol in that language.
  static QString symbolFor(const Currency& currency, const QString& language);
  // Table order; the query trimmed and in lower case within the code or the French name, or as
  // typed within the Arabic name.
  static std::vector<Currency> matching(const QString& search);

 signals:
  void changed();
  void symbolFieldChanged();

 private:
  QPointer<QObject> services_;
  std::shared_ptr<AppDatabase> db_;
  QString language_ = QStringLiteral("fr");
  QString code_;
  QString symbolField_;
};
