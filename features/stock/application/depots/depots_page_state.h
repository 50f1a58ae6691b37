#pragma once

// The depots page ("/depots"): the store's depots with their product count and stock value,
// the three totals of the wide layout, the menu of each depot, and the actions (add, rename,
// make default, delete). DepotsPage.qml lays it out, wide from 760 pixels, and asks for the
// names in its dialog.
//
// After every action the page shows what the depot list says next: nothing is changed by hand.
// Deleting goes through the failure guard: a refusal of the stock rules (the default depot, a
// depot that still holds stock) becomes a problem notice while the page is shown; any other
// failure goes on to the crash log like every uncaught failure.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantList>

#include <QCoro/QCoroTask>

#include <exception>
#include <memory>
#include <optional>

#include "core/container/service_container.h"

class AppLocalizations;

// The layout for that width: the wide table from 760 pixels on.
bool depotsWide(double width);

// The entries of a depot's menu, in their order: "rename" always; "setDefault" and "remove"
// only on a depot that is not the default one, and each only while its action is offered.
QStringList depotMenuEntries(bool isDefault, bool canSetDefault, bool canRemove);

// The failure guard's notice: the localized message of a StockException; none for any other
// failure, which the guard passes on.
std::optional<QString> depotGuardNotice(std::exception_ptr error, const AppLocalizations& l10n);

// The name dialog's result: the trimmed text when it was confirmed and is not empty.
std::optional<QString> depotDialogName(bool confirmed, const QString& text);

class DepotsPageState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* services READ services WRITE setServices NOTIFY changed)
  Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY changed)
  Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed)
  // {id, name, isDefault, countText, valueText, productsText, cardLine, menu} per depot, the
  // default first, then by name.
  Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
  Q_PROPERTY(int depotCount READ depotCount NOTIFY changed)
  // The sum of the product counts (a product in two depots counts twice).
  Q_PROPERTY(QString productsText READ productsText NOTIFY changed)
  Q_PROPERTY(QString stockValueText READ stockValueText NOTIFY changed)

 public:
  explicit DepotsPageState(QObject* parent = nullptr);
  explicit DepotsPageState(ServiceContainer& container, QObject* parent = nullptr);
  ~DepotsPageState() override;

  QObject* services() const { return services_; }
  void setServices(QObject* services);
  const QString& language() const { return language_; }
  void setLanguage(const QString& language);

  bool signedIn() const;
  const QVariantList& rows() const { return rows_; }
  int depotCount() const;
  QString productsText() const;
  QString stockValueText() const;

  // The name dialog's title for that initial text: "Rename" when there is one, else "Add a
  // warehouse".
  Q_INVOKABLE QString nameDialogTitle(const QString& initial) const;

  // The actions, after the name dialog where there is one (confirmed: its answer was yes).
  Q_INVOKABLE void add(bool confirmed, const QString& text);
  Q_INVOKABLE void rename(const QString& depotId, bool confirmed, const QString& text);
  Q_INVOKABLE void setDefault(const QString& depotId);
  Q_INVOKABLE void remove(const QString& depotId);

  QCoro::Task<void> runAdd(bool confirmed, QString text);
  QCoro::Task<void> runRename(QString depotId, bool confirmed, QString text);
  QCoro::Task<void> runSetDefault(QString depotId);
  // Through the failure guard.
  QCoro::Task<void> runRemove(QString depotId);

 signals:
  void changed();
  void problem(const QString& message);

 private:
  void attach(ServiceContainer& container);
  // Rebuilds the rows, which every cell of the table reads, once per change.
  void refresh();
  std::unique_ptr<AppLocalizations> l10n() const;

  QPointer<QObject> services_;
  ServiceContainer* c_ = nullptr;
  QString language_ = QStringLiteral("fr");
  QVariantList rows_;
};
