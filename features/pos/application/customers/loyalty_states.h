#pragma once

// The loyalty screens: the settings card (the switch, the two money fields, the expiry and the
// tiers, each change saved at once), the customer's loyalty card (balance, value, points about to
// expire, tier, the latest moves, the manual adjustment), and the membership card with its
// EAN-13 card code, printed on the receipt printer or shared as a PNG picture.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>
#include <QtCore/QVariant>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

#include "core/container/service_container.h"
#include "core/db/app_database.h"
#include "core/db/tables/sales_tables.h"
#include "features/pos/domain/loyalty_models.h"
#include "shared/printing/printable_view.h"

class LoyaltyRulesController;
class CustomerTier;
class LoyaltyExpiring;

class LoyaltySettingsState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* services READ services WRITE setServices NOTIFY changed)
  Q_PROPERTY(bool enabled READ enabled NOTIFY changed)
  // False until the stored rules are in force: the fields are filled once, from them.
  Q_PROPERTY(bool ready READ ready NOTIFY changed)
  Q_PROPERTY(QString earnEvery READ earnEvery NOTIFY fieldsChanged)
  Q_PROPERTY(QString value100 READ value100 NOTIFY fieldsChanged)
  Q_PROPERTY(int expiryMonths READ expiryMonths NOTIFY changed)
  Q_PROPERTY(QString symbol READ symbol NOTIFY changed)
  // {id, name, line ("from 500,00 DH · points ×1,5"), minSpent (typed form), multiplierPct}
  Q_PROPERTY(QVariantList tiers READ tiers NOTIFY changed)

 public:
  explicit LoyaltySettingsState(QObject* parent = nullptr);

  QObject* services() const { return services_; }
  void setServices(QObject* services);
  void attach(ServiceContainer& ref);

  bool enabled() const;
  bool ready() const { return ready_; }
  const QString& earnEvery() const { return earnEvery_; }
  const QString& value100() const { return value100_; }
  int expiryMonths() const;
  QString symbol() const;
  QVariantList tiers() const;

  Q_INVOKABLE void setEnabled(bool enabled);
  // Either money field changed: both are read, each valid one is saved.
  Q_INVOKABLE void typed(const QString& earnEvery, const QString& value100);
  Q_INVOKABLE void setExpiry(int months);
  // A tier saved from its dialog: an empty id makes a new one. A blank name saves nothing.
  Q_INVOKABLE void saveTier(const QString& id, const QString& name, const QString& minSpent, int multiplierPct);
  Q_INVOKABLE void removeTier(const QString& id);

  // The rules saved by the last change (for tests and the screen's own wait).
  QCoro::Task<void> lastSave();

 signals:
  void changed();
  void fieldsChanged();

 private:
  void save(LoyaltyRules rules);
  void fillOnce();

  QPointer<QObject> services_;
  ServiceContainer* ref_ = nullptr;
  std::shared_ptr<LoyaltyRulesController> rules_;
  bool ready_ = false;
  QString earnEvery_;
  QString value100_;
};

class CustomerLoyaltyCardState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* services READ services WRITE setServices NOTIFY changed)
  Q_PROPERTY(QString customerId READ customerId WRITE setCustomerId NOTIFY changed)
  Q_PROPERTY(bool showMoves READ showMoves WRITE setShowMoves NOTIFY changed)
  Q_PROPERTY(bool onScreen READ onScreen WRITE setOnScreen NOTIFY changed)
  // False while the scheme is off and the customer has neither points nor moves.
  Q_PROPERTY(bool shown READ shown NOTIFY changed)
  Q_PROPERTY(double balance READ balanceNumber NOTIFY changed)
  Q_PROPERTY(QString balanceText READ balanceText NOTIFY changed)
  Q_PROPERTY(QString valueText READ valueText NOTIFY changed)
  Q_PROPERTY(QString expiringText READ expiringText NOTIFY changed)
  Q_PROPERTY(bool hasTiers READ hasTiers NOTIFY changed)
  Q_PROPERTY(QString tierName READ tierName NOTIFY changed)
  Q_PROPERTY(QString spentText READ spentText NOTIFY changed)
  Q_PROPERTY(QString nextTierText READ nextTierText NOTIFY changed)
  // The newest 10: {when, label, points, gain}
  Q_PROPERTY(QVariantList moves READ moves NOTIFY changed)

 public:
  static constexpr int kListed = 10;

  explicit CustomerLoyaltyCardState(QObject* parent = nullptr);
  ~CustomerLoyaltyCardState() override;

  QObject* services() const { return services_; }
  void setServices(QObject* services);
  void attach(ServiceContainer& ref);
  const QString& customerId() const { return customerId_; }
  void setCustomerId(const QString& id);
  bool showMoves() const { return showMoves_; }
  void setShowMoves(bool show);
  bool onScreen() const { return onScreen_; }
  void setOnScreen(bool onScreen);

  bool shown() const;
  qint64 balance() const { return balance_; }
  double balanceNumber() const { return double(balance_); }
  QString balanceText() const;
  QString valueText() const;
  QString expiringText() const;
  bool hasTiers() const;
  QString tierName() const;
  QString spentText() const;
  QString nextTierText() const;
  QVariantList moves() const;

  // The adjustment dialog's answer, once the permission was given: whole points, 0 or
  // unreadable writes nothing.
  Q_INVOKABLE void adjust(bool add, const QString& points, const QString& note);
  QCoro::Task<void> adjusting(qint64 points, QString note);
  // The customer row for the membership card, read once: customerCard(row) follows, nothing
  // when the customer is gone.
  Q_INVOKABLE void openCard();
  QCoro::Task<void> opening();

 signals:
  void changed();
  void customerCard(const QVariantMap& customer);
  void problem(const QString& text);

 private:
  void follow();

  QPointer<QObject> services_;
  ServiceContainer* ref_ = nullptr;
  QString customerId_;
  bool showMoves_ = true;
  bool onScreen_ = true;
  std::shared_ptr<LoyaltyRulesController> rules_;
  std::unique_ptr<LiveQuery<qint64>> balanceQuery_;
  std::unique_ptr<LiveQuery<std::vector<LoyaltyMove>>> movesQuery_;
  std::unique_ptr<LiveQuery<qint64>> spentQuery_;
  std::shared_ptr<CustomerTier> tier_;
  std::shared_ptr<LoyaltyExpiring> expiring_;
  qint64 balance_ = 0;
  qint64 spent_ = 0;
  std::vector<LoyaltyMove> moves_;
};

// The membership card picture: a bank card's shape (85.6 × 54), a dark blue diagonal gradient,
// the shop, the scheme's title, the customer, the balance and the card code as EAN-13 under a
// white box.
class CustomerCardView final : public PrintableView {
  Q_OBJECT

 public:
  static constexpr qreal kWidth = 380;
  static constexpr qreal kRatio = 85.6 / 54.0;

  using PrintableView::PrintableView;

  void setTexts(QString shop, QString title, QString customer, QString balance, QString code);
  const QString& code() const { return code_; }

  qreal logicalWidth() const override { return kWidth; }
  qreal heightForWidth(qreal width) const override { return width / kRatio; }
  void paint(QPainter& painter, qreal width) const override;

 private:
  QString shop_, title_, customer_, balance_, code_;
};

// Where files handed to the share step are written: one private temporary folder for the run
// (its own, created 0700 by QTemporaryDir), each file written whole with QSaveFile under a bare
// name, replacing a file of that name.
class ShareFolder {
 public:
  ShareFolder();
  // The path written, or none (a name with a folder part, or a failed write).
  std::optional<QString> write(const QString& bareName, const QByteArray& bytes);

 private:
  QTemporaryDir dir_;
};

// The platform's share step: hands a written file and a text to the system's share facility.
// The Linux desktop has none: it offers the file in a save dialog.
class ShareSheet {
 public:
  virtual ~ShareSheet() = default;
  virtual QCoro::Task<void> share(QString path, QString text) = 0;
};

extern const Provider<ShareFolder> shareFolderProvider;
extern const Provider<ShareSheet> shareSheetProvider;

class CardSheetState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* services READ services WRITE setServices NOTIFY changed)
  // customerMap of the customer with its "cardCode".
  Q_PROPERTY(QVariantMap customer READ customer WRITE setCustomer NOTIFY changed)
  Q_PROPERTY(bool onScreen READ onScreen WRITE setOnScreen NOTIFY changed)
  Q_PROPERTY(PrintableView* view READ view CONSTANT)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)

 public:
  explicit CardSheetState(QObject* parent = nullptr);
  ~CardSheetState() override;

  QObject* services() const { return services_; }
  void setServices(QObject* services);
  void attach(ServiceContainer& ref);
  const QVariantMap& customer() const { return customer_; }
  void setCustomer(const QVariantMap& customer);
  bool onScreen() const { return onScreen_; }
  void setOnScreen(bool onScreen);
  PrintableView* view() const { return view_; }
  CustomerCardView* cardView() const { return view_; }
  bool busy() const { return busy_; }

  Q_INVOKABLE void printCard();
  QCoro::Task<void> printing();
  Q_INVOKABLE void shareCard();
  QCoro::Task<void> sharing();

 signals:
  void changed();
  void problem(const QString& text);

 private:
  void refresh();

  QPointer<QObject> services_;
  ServiceContainer* ref_ = nullptr;
  QVariantMap customer_;
  bool onScreen_ = true;
  bool busy_ = false;
  CustomerCardView* view_;
  std::unique_ptr<LiveQuery<qint64>> balanceQuery_;
};

// The picture's file name for sharing: "carte_" and the card code and ".png"; none unless the
// code is 13 digits.
std::optional<QString> cardFileName(const QString& code);

// Makes sure the customer has a card code (created and stored on first use) and answers the
// customerMap with its "cardCode", or none when the customer is gone.
QCoro::Task<std::optional<QVariantMap>> customerWithCardCode(ServiceContainer& ref, QString customerId);
