#pragma once

// The expenses page: one month at a time (never after the current one) with its total, its
// four largest categories and its expenses, newest day first; an expense's details and its
// removal. The expense sheet (ExpenseSheetState) records a new one.
//
// Screens build them through QML with their `services` (App.services).

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <vector>

#include "core/container/service_container.h"
#include "core/db/tables/sales_tables.h"
#include "features/auth/application/signed_in.h"

// The first day of the month n months from month's (years carried both ways), unless that is
// after the current month: then month's own first day.
QDate shiftedExpenseMonth(const QDate& month, int n, const QDate& today);

// The categories of a month with their totals, largest first (ties by first seen).
std::vector<std::pair<QString, qint64>> expenseCategoryTotals(const std::vector<Expense>& expenses);

// The sheet's category chips: the used categories, then the suggestions, each text once.
QStringList expenseChipTexts(const QStringList& used, const QStringList& suggestions);

class ExpensesPageState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* services READ services WRITE setServices NOTIFY changed)
  Q_PROPERTY(bool onScreen READ onScreen WRITE setOnScreen NOTIFY changed)
  Q_PROPERTY(QString monthTitle READ monthTitle NOTIFY changed)
  Q_PROPERTY(bool atCurrentMonth READ atCurrentMonth NOTIFY changed)
  Q_PROPERTY(QString totalText READ totalText NOTIFY changed)
  // At least 1 centime: drawn in the error colour.
  Q_PROPERTY(bool hasTotal READ hasTotal NOTIFY changed)
  // {category, amountText, share (0..1)}, at most four.
  Q_PROPERTY(QVariantList categories READ categories NOTIFY changed)
  // {id, category, subtitle, amountText}
  Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
  Q_PROPERTY(bool loading READ loading NOTIFY changed)

 public:
  explicit ExpensesPageState(QObject* parent = nullptr);
  ~ExpensesPageState() override;

  QObject* services() const { return services_; }
  void setServices(QObject* services);
  void attach(ServiceContainer& ref);
  bool onScreen() const { return onScreen_; }
  void setOnScreen(bool onScreen);
  const QDate& month() const { return month_; }
  QString monthTitle() const;
  bool atCurrentMonth() const;
  qint64 total() const;
  QString totalText() const;
  bool hasTotal() const { return total() >= 1; }
  QVariantList categories() const;
  QVariantList rows() const;
  bool loading() const { return !list_ || list_->loading(); }

  // The month bar's two buttons: in a right-to-left layout they exchange their effects.
  Q_INVOKABLE void back(bool rightToLeft);
  Q_INVOKABLE void forward(bool rightToLeft);
  void shift(int months);
  // {category, amountText, dayText, method, recordedAt, note} of a listed expense; null when
  // it is no longer listed.
  Q_INVOKABLE QVariant details(const QString& expenseId) const;
  // Removes a listed expense (the caller asked for the permission and the confirmation).
  Q_INVOKABLE void remove(const QString& expenseId);
  QCoro::Task<void> removing(Expense expense);

 signals:
  void changed();
  void problem(const QString& text);

 private:
  void follow();
  const std::vector<Expense>& expenses() const;
  std::optional<Expense> listed(const QString& expenseId) const;

  QPointer<QObject> services_;
  ServiceContainer* ref_ = nullptr;
  bool onScreen_ = true;
  QDate month_;
  std::unique_ptr<SignedInList<Expense>> list_;
};

class ExpenseSheetState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* services READ services WRITE setServices NOTIFY changed)
  Q_PROPERTY(bool onScreen READ onScreen WRITE setOnScreen NOTIFY changed)
  Q_PROPERTY(QString category READ category WRITE setCategory NOTIFY changed)
  Q_PROPERTY(QString amount READ amount WRITE setAmount NOTIFY changed)
  Q_PROPERTY(QString note READ note WRITE setNote NOTIFY changed)
  Q_PROPERTY(QDateTime day READ day NOTIFY changed)
  Q_PROPERTY(QString dayText READ dayText NOTIFY changed)
  // The day picker's bounds: 1 January two years back, and 31 days after now.
  Q_PROPERTY(QDateTime firstDay READ firstDay NOTIFY changed)
  Q_PROPERTY(QDateTime lastDay READ lastDay NOTIFY changed)
  // {text, selected}
  Q_PROPERTY(QVariantList chips READ chips NOTIFY changed)
  // {id, name, chosen}
  Q_PROPERTY(QVariantList methods READ methods NOTIFY changed)
  Q_PROPERTY(QString symbol READ symbol NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  // The message of a failed save; empty when none.
  Q_PROPERTY(QString error READ error NOTIFY changed)
  Q_PROPERTY(bool canSave READ canSave NOTIFY changed)

 public:
  // expenses.category
  static constexpr int kCategoryMax = 80;

  explicit ExpenseSheetState(QObject* parent = nullptr);
  ~ExpenseSheetState() override;

  QObject* services() const { return services_; }
  void setServices(QObject* services);
  void attach(ServiceContainer& ref);
  bool onScreen() const { return onScreen_; }
  void setOnScreen(bool onScreen);
  const QString& category() const { return category_; }
  // Kept to the table's 80 characters.
  void setCategory(const QString& v);
  const QString& amount() const { return amount_; }
  void setAmount(const QString& v);
  const QString& note() const { return note_; }
  void setNote(const QString& v);
  const QDateTime& day() const { return day_; }
  QString dayText() const;
  QDateTime firstDay() const;
  QDateTime lastDay() const;
  QVariantList chips() const;
  QVariantList methods() const;
  QString symbol() const;
  bool busy() const { return busy_; }
  const QString& error() const { return error_; }
  bool canSave() const { return chosen().has_value(); }

  // The field checks: the message to show under the field, empty when it is valid.
  Q_INVOKABLE QString categoryError(const QString& text) const;
  Q_INVOKABLE QString amountError(const QString& text) const;
  Q_INVOKABLE void choose(const QString& methodId);
  // A picked day; one outside the picker's bounds is refused.
  Q_INVOKABLE void pickDay(const QDateTime& day);
  Q_INVOKABLE void save();
  QCoro::Task<void> saving();
  QCoro::Task<void> loadCategories();

 signals:
  void changed();
  // Recorded: the sheet closes, then the notice shows.
  void saved(const QString& notice);

 private:
  std::vector<PaymentMethod> offered() const;
  std::optional<PaymentMethod> chosen() const;

  QPointer<QObject> services_;
  ServiceContainer* ref_ = nullptr;
  bool onScreen_ = true;
  QString category_;
  QString amount_;
  QString note_;
  QDateTime day_;
  QStringList used_;
  QString chosenId_;
  bool busy_ = false;
  QString error_;
};
