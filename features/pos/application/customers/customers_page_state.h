#pragma once

// The customers list: a search over the account's customers with what each still owes, the
// filter chips, the sort by debt, the total owed by every customer the search and filter keep,
// paging 200 rows at a time as the user scrolls, and the making of a new customer. The customer
// form (CustomerEditorState) only collects and checks; the screen that opened it saves.
//
// Screens build these through QML with their `services` (App.services).

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

#include "core/container/service_container.h"
#include "features/auth/application/signed_in.h"
#include "features/pos/application/customers/customer_texts.h"
#include "features/pos/domain/customer_models.h"
#include "features/stock/application/product_form/rows_model.h"

// The customer row as the screens hand it around: {id, name, phone, openingDebt, discountBp,
// priceLevel}; and back.
QVariantMap customerMap(const Customer& customer);
std::optional<Customer> customerFromMap(const QVariant& value);
// The form's answer as {name, phone, openingDebt, discountBp, priceLevel (null: unchanged)}.
QVariantMap customerInputMap(const CustomerInput& input);
std::optional<CustomerInput> customerInputFromMap(const QVariant& value);
// The interface language of the run.
QString customersLanguage(ServiceContainer& ref);

class CustomersPageState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* services READ services WRITE setServices NOTIFY changed)
  Q_PROPERTY(bool onScreen READ onScreen WRITE setOnScreen NOTIFY changed)
  Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY changed)
  // "all", "withDebt", "noDebt", "withDiscount".
  Q_PROPERTY(QString filter READ filter WRITE setFilter NOTIFY changed)
  Q_PROPERTY(bool byDebt READ byDebt WRITE setByDebt NOTIFY changed)
  Q_PROPERTY(int limit READ limit NOTIFY changed)
  // The last list delivered, keyed by "customerId" (a page added keeps the list where it is):
  // {customerId, name, subtitle, debt (text), owes (at least 1 centime)}.
  Q_PROPERTY(QObject* rows READ rowsObject CONSTANT)
  Q_PROPERTY(int count READ count NOTIFY rowsChanged)
  Q_PROPERTY(bool totalVisible READ totalVisible NOTIFY totalChanged)
  Q_PROPERTY(QString totalText READ totalText NOTIFY totalChanged)
  // What the form may change for the current employee.
  Q_PROPERTY(bool canDebt READ canDebt NOTIFY changed)
  Q_PROPERTY(bool canDiscount READ canDiscount NOTIFY changed)

 public:
  static constexpr int kPage = 200;
  static constexpr double kNearEnd = 800;

  explicit CustomersPageState(QObject* parent = nullptr);
  ~CustomersPageState() override;

  QObject* services() const { return services_; }
  void setServices(QObject* services);
  void attach(ServiceContainer& ref);
  bool onScreen() const { return onScreen_; }
  void setOnScreen(bool onScreen);

  const QString& query() const { return query_; }
  void setQuery(const QString& query);
  QString filter() const { return customerFilterName(filter_); }
  void setFilter(const QString& name);
  bool byDebt() const { return byDebt_; }
  void setByDebt(bool byDebt);
  int limit() const { return int(limit_); }

  const QList<QVariantMap>& rows() const { return rows_->rows(); }
  RowsModel* rowsModel() const { return rows_; }
  // For the view: the Pos module's QML does not know the stock module's RowsModel type.
  QObject* rowsObject() const { return rows_; }
  int count() const { return rows_->count(); }
  bool totalVisible() const;
  QString totalText() const;
  bool canDebt() const;
  bool canDiscount() const;

  // A vertical scroll: the list's largest offset and where it is now.
  Q_INVOKABLE bool onScroll(bool vertical, double maxExtent, double position);
  // The form's answer (customerInputMap); nothing for null.
  Q_INVOKABLE void create(const QVariant& input);
  QCoro::Task<void> creating(CustomerInput input);

 signals:
  void changed();
  void rowsChanged();
  void totalChanged();
  void done(const QString& text);
  void problem(const QString& text);

 private:
  void reset();
  // The list query again; the total's too unless only the window grew.
  void follow(bool total = true);
  // The rows of a list delivered, on screen.
  void show(const std::vector<CustomerWithDebt>& list);

  QPointer<QObject> services_;
  ServiceContainer* ref_ = nullptr;
  bool onScreen_ = true;
  QString query_;
  CustomerFilter filter_ = CustomerFilter::all;
  bool byDebt_ = false;
  qint64 limit_ = kPage;
  std::unique_ptr<SignedInList<CustomerWithDebt>> list_;
  std::unique_ptr<SignedInValue<qint64>> total_;
  // The total shown: the last one read, kept while a new search or filter loads.
  qint64 shownTotal_ = 0;
  RowsModel* rows_;
};

// The customer form of one opening: its texts as typed, what may be changed, and its answer.
class CustomerEditorState : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool isNew READ isNew NOTIFY changed)
  Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
  Q_PROPERTY(QString phone READ phone WRITE setPhone NOTIFY changed)
  Q_PROPERTY(QString openingDebt READ openingDebt WRITE setOpeningDebt NOTIFY changed)
  Q_PROPERTY(QString discount READ discount WRITE setDiscount NOTIFY changed)
  // 1 … 5; 0 (a cleared choice) counts as 1.
  Q_PROPERTY(int priceLevel READ priceLevel WRITE setPriceLevel NOTIFY changed)
  Q_PROPERTY(bool canDebt READ canDebt NOTIFY changed)
  Q_PROPERTY(bool canDiscount READ canDiscount NOTIFY changed)
  // The interface language: the opening debt's field shows the shop's currency in it.
  Q_PROPERTY(QString language MEMBER language_ NOTIFY changed)
  Q_PROPERTY(QString symbol READ symbol NOTIFY changed)

 public:
  explicit CustomerEditorState(QObject* parent = nullptr);
  QString symbol() const;

  // customer: customerMap of the customer edited, or null for a new one.
  Q_INVOKABLE void start(const QVariant& customer, const QString& initialName, bool canDebt, bool canDiscount);
  // customerInputMap of the answer, or null (cancelled, closed, blank name).
  Q_INVOKABLE QVariant finish(bool confirmed) const;

  bool isNew() const { return !customer_.has_value(); }
  const QString& name() const { return values_.name; }
  void setName(const QString& v);
  const QString& phone() const { return values_.phone; }
  void setPhone(const QString& v);
  const QString& openingDebt() const { return values_.openingDebt; }
  void setOpeningDebt(const QString& v);
  const QString& discount() const { return values_.discount; }
  void setDiscount(const QString& v);
  int priceLevel() const { return int(values_.priceLevel); }
  void setPriceLevel(int v);
  bool canDebt() const { return values_.canDebt; }
  bool canDiscount() const { return values_.canDiscount; }

 signals:
  void changed();

 private:
  QString language_;
  std::optional<Customer> customer_;
  CustomerFormValues values_;
};
