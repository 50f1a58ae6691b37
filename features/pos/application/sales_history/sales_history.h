#pragma once

// The sales history: the store's past sales, newest first, cut into day bands with each day's
// takings, narrowed by a search text, a status, a customer or a seller, read 30 rows at a
// time. A ticket number typed or scanned opens that sale's ticket page. The page only reads:
// its rows come from the sales list query, which follows every change of sales, lines,
// payments and refunds.

#include <QtCore/QAbstractListModel>
#include <QtCore/QDate>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "core/container/service_container.h"
#include "features/auth/application/signed_in.h"
#include "features/pos/domain/sale_models.h"
#include "l10n/message_keys.h"

class AppLocalizations;
struct CustomerWithDebt;

// --- The day bands ---

struct SalesDayEntry {
  QDate day;
  // The day's takings; none when they are not to be shown (only cancelled sales, or the last
  // day of a list that may still grow).
  std::optional<qint64> total;

  bool operator==(const SalesDayEntry&) const = default;
};

struct SalesSaleEntry {
  SaleListItem item;
  bool lastOfDay = false;

  bool operator==(const SalesSaleEntry&) const = default;
};

using SalesEntry = std::variant<SalesDayEntry, SalesSaleEntry>;

// One band per local calendar day of the items (newest first), then its sales. A day's total
// adds the totals of its sales that are not cancelled (refunds are not taken off); it is shown
// when the day has one such sale and either a later item ends the day or the list is complete.
std::vector<SalesEntry> groupByDay(const std::vector<SaleListItem>& items, bool incomplete);

// --- One sale's row ---

enum class SaleTone { danger, accent, success };

struct SaleStatusLook {
  l10n::MessageKey word;
  SaleTone tone;

  bool operator==(const SaleStatusLook&) const = default;
};

// Cancelled; refunded in part (accent) or in full (danger); on credit; otherwise paid.
SaleStatusLook saleStatusOf(const SaleListItem& item);
QString saleToneName(SaleTone tone);
// The non-credit methods of a credit sale that is not cancelled, else every method.
QString saleMethodText(const SaleListItem& item);
// "09:05", local time.
QString hourMinute(const QDateTime& time);
// Today, yesterday, the long day of the current year, or day, month and year; first letter
// upper case.
QString salesDayLabel(const QDate& day, const QDateTime& now, const AppLocalizations& l10n, const QString& language);

// --- The list the view draws ---

// One entry as the view reads it: a day (label, total, first) or a sale (the other fields).
struct SalesRow {
  QString kind;  // "day" or "sale"
  QString key;
  QString label;
  QString total;  // empty: none shown
  bool first = false;
  QString saleId;
  QString number;
  QString amount;
  bool cancelled = false;
  QString icon;  // "cancelled", "refunded" or "receipt"
  QString when;
  QString status;
  QString tone;
  QString methods;
  QString customer;  // empty: no third line
  bool divider = false;

  bool operator==(const SalesRow&) const = default;
};

// Rows with a key. A new list keeps the rows whose keys it still has (their
// views stay, and the list keeps its place when a page is added); rows whose keys are gone are
// removed and new ones inserted where they belong.
class SalesEntriesModel : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(int count READ count NOTIFY countChanged)

 public:
  static const QStringList& roles();

  explicit SalesEntriesModel(QObject* parent = nullptr);

  void setRows(QList<SalesRow> rows);
  const QList<SalesRow>& rows() const { return rows_; }
  int count() const { return int(rows_.size()); }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 signals:
  void countChanged();

 private:
  QList<SalesRow> rows_;
};

// --- The page ---

class SalesPageState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* services READ services WRITE setServices NOTIFY changed)
  // The interface language: day labels, amounts and words are written in it.
  Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY changed)
  Q_PROPERTY(bool onScreen READ onScreen WRITE setOnScreen NOTIFY changed)
  Q_PROPERTY(QString query READ query NOTIFY changed)
  // "all", "cancelled" or "refunded".
  Q_PROPERTY(QString status READ status NOTIFY changed)
  Q_PROPERTY(bool customerSet READ customerSet NOTIFY changed)
  Q_PROPERTY(QString customerName READ customerName NOTIFY changed)
  Q_PROPERTY(bool sellerSet READ sellerSet NOTIFY changed)
  Q_PROPERTY(QString sellerName READ sellerName NOTIFY changed)
  Q_PROPERTY(int limit READ limit NOTIFY changed)
  // "error", "loading", "empty" or "list".
  Q_PROPERTY(QString body READ body NOTIFY changed)
  Q_PROPERTY(bool filtered READ filtered NOTIFY changed)
  Q_PROPERTY(bool moreMayCome READ moreMayCome NOTIFY changed)
  // {kind ("day" or "sale"), key, ...}: a day has label, total (empty when none), first; a
  // sale has saleId, number, amount, cancelled, icon ("cancelled", "refunded", "receipt"), when,
  // status, tone, methods, customer (empty: no third line), divider.
  Q_PROPERTY(SalesEntriesModel* entries READ entries CONSTANT)

 public:
  static constexpr int kPageSize = 30;

  explicit SalesPageState(QObject* parent = nullptr);
  ~SalesPageState() override;

  QObject* services() const { return services_; }
  void setServices(QObject* services);
  void attach(ServiceContainer& ref);
  const QString& language() const { return language_; }
  void setLanguage(const QString& language);
  bool onScreen() const { return onScreen_; }
  void setOnScreen(bool onScreen);

  const QString& query() const { return filters_.query; }
  QString status() const;
  bool customerSet() const { return filters_.customerId.has_value(); }
  QString customerName() const { return customerName_; }
  bool sellerSet() const { return filters_.sellerName.has_value(); }
  QString sellerName() const { return filters_.sellerName.value_or(QString()); }
  int limit() const { return int(filters_.limit); }
  const SalesQuery& filters() const { return filters_; }
  QString body() const;
  bool filtered() const;
  bool moreMayCome() const { return qint64(lastItems().size()) >= filters_.limit; }
  SalesEntriesModel* entries() const { return entries_; }
  // The rows shown: the list's own, shared with it (never copied), kept while the next query loads.
  const std::vector<SaleListItem>& lastItems() const { return *lastItems_; }
  std::vector<SalesEntry> groupedEntries() const;

  // Every change of a filter or of the search starts again from the first page.
  Q_INVOKABLE void setSearch(const QString& text);
  Q_INVOKABLE void chooseStatus(const QString& status);
  Q_INVOKABLE void setCustomer(const QString& id, const QString& name);
  Q_INVOKABLE void clearCustomer();
  Q_INVOKABLE void setSeller(const QString& name);
  Q_INVOKABLE void clearSeller();
  // The list is scrolled within 400 pixels of its end: 30 more rows when the last answer was
  // full.
  Q_INVOKABLE void nearEnd();

  // A ticket number typed or scanned: its ticket page, or the list searched by the number and
  // a notice. Nothing without a signed-in user or once the page is gone.
  Q_INVOKABLE void submitCode(const QString& code);
  // Opens a sale's ticket (navigate).
  Q_INVOKABLE void openSale(const QString& saleId);
  QCoro::Task<void> lookUpCode(QString code);
  // The store's seller names for the seller sheet (sellersReady).
  Q_INVOKABLE void pickSeller();
  QCoro::Task<void> readSellers();

 signals:
  void changed();
  void navigate(const QString& location);
  void problem(const QString& text);
  void sellersReady(const QStringList& names);

 private:
  template <class F>
  void update(F change);
  void follow();
  void listChanged();
  void rebuild();
  std::unique_ptr<AppLocalizations> l10n() const;

  QPointer<QObject> services_;
  ServiceContainer* ref_ = nullptr;
  QString language_ = QStringLiteral("fr");
  bool onScreen_ = true;
  SalesQuery filters_;
  QString customerName_;
  std::unique_ptr<SignedInList<SaleListItem>> list_;
  std::shared_ptr<const std::vector<SaleListItem>> lastItems_ = std::make_shared<const std::vector<SaleListItem>>();
  SalesEntriesModel* entries_;
};

// The customer sheet of the filter: the customers matching what is typed, at most 100.
class CustomerFilterSheetState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* services READ services WRITE setServices NOTIFY changed)
  Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY changed)
  // {id, name, phone}
  Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)

 public:
  explicit CustomerFilterSheetState(QObject* parent = nullptr);
  ~CustomerFilterSheetState() override;

  QObject* services() const { return services_; }
  void setServices(QObject* services);
  void attach(ServiceContainer& ref);
  const QString& query() const { return query_; }
  void setQuery(const QString& query);
  QVariantList rows() const;

 signals:
  void changed();

 private:
  void follow();

  QPointer<QObject> services_;
  ServiceContainer* ref_ = nullptr;
  QString query_;
  std::unique_ptr<SignedInList<CustomerWithDebt>> list_;
};
