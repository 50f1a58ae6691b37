#pragma once

// The sale ticket page ("/sale/:id", "?done=1" right after checkout): how the sale ended, its
// amounts, the receipt exactly as it prints, the photos of its products, and the actions on a
// recorded sale: print, share, cancel (refund and invoice are asked of the view), and after a
// sale the next one. With the done flag and the receipt printer's automatic print on, the
// ticket prints once by itself 900 ms after the page opened.
//
// Every action checks, after each wait, that the page is still there before it touches it.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtCore/QVariant>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

#include "core/container/service_container.h"
#include "core/db/app_database.h"
#include "features/pos/domain/sale_models.h"
#include "shared/printing/printable_view.h"

class SaleReceipt;

// Opens an address in an external application (QDesktopServices, never a shell); tests record.
using AddressOpener = std::function<bool(const QUrl&)>;
extern const Provider<AddressOpener> addressOpenerProvider;

class SaleDetailPageState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* services READ services WRITE setServices NOTIFY inputsChanged)
  Q_PROPERTY(QString saleId READ saleId WRITE setSaleId NOTIFY inputsChanged)
  Q_PROPERTY(bool done READ done WRITE setDone NOTIFY inputsChanged)
  Q_PROPERTY(QString interfaceLanguage READ interfaceLanguage WRITE setInterfaceLanguage NOTIFY inputsChanged)
  // "loading", "error", "missing" or "ready".
  Q_PROPERTY(QString status READ status NOTIFY changed)
  Q_PROPERTY(QString number READ number NOTIFY changed)
  // The sale's customer, empty when none (the invoice dialog starts with them).
  Q_PROPERTY(QString customerName READ customerName NOTIFY changed)
  Q_PROPERTY(QString customerPhone READ customerPhone NOTIFY changed)
  // The creation time, "05/03/2026 14:07".
  Q_PROPERTY(QString createdText READ createdText NOTIFY changed)
  Q_PROPERTY(bool cancelled READ cancelled NOTIFY changed)
  Q_PROPERTY(bool hasRefunds READ hasRefunds NOTIFY changed)
  // The phone layout's headline: "paid", "credit", "cancelled" or "past".
  Q_PROPERTY(QString outcome READ outcome NOTIFY changed)
  Q_PROPERTY(QString totalText READ totalText NOTIFY changed)
  // "<credit method> : <credit sum>" when part of the sale is on credit; else empty.
  Q_PROPERTY(QString creditLine READ creditLine NOTIFY changed)
  // The change handed back, formatted; empty when none.
  Q_PROPERTY(QString changeText READ changeText NOTIFY changed)
  // The refunded sum, formatted; empty when nothing was refunded.
  Q_PROPERTY(QString refundedText READ refundedText NOTIFY changed)
  Q_PROPERTY(QString methodLine READ methodLine NOTIFY changed)
  // The method line and the creation time joined with " · ".
  Q_PROPERTY(QString summaryLine READ summaryLine NOTIFY changed)
  // The receipt as it prints (a PrintableView, for PrintablePreview).
  Q_PROPERTY(QObject* receipt READ receiptObject NOTIFY receiptChanged)
  Q_PROPERTY(int receiptWidth READ receiptWidth NOTIFY receiptChanged)
  // {source, name} per line with a photo: the file URL inside the photo folder.
  Q_PROPERTY(QVariantList thumbnails READ thumbnails NOTIFY changed)
  Q_PROPERTY(bool printing READ printing NOTIFY changed)

 public:
  static constexpr int kDeskFrom = 760;

  explicit SaleDetailPageState(QObject* parent = nullptr);
  ~SaleDetailPageState() override;

  QObject* services() const { return services_; }
  void setServices(QObject* services);
  void attach(ServiceContainer& ref);
  const QString& saleId() const { return saleId_; }
  void setSaleId(const QString& id);
  bool done() const { return done_; }
  void setDone(bool done);
  const QString& interfaceLanguage() const { return language_; }
  void setInterfaceLanguage(const QString& locale);

  QString status() const;
  QString number() const;
  QString customerName() const;
  QString customerPhone() const;
  QString createdText() const;
  bool cancelled() const;
  bool hasRefunds() const;
  QString outcome() const;
  QString totalText() const;
  QString creditLine() const;
  QString changeText() const;
  QString refundedText() const;
  QString methodLine() const;
  QString summaryLine() const;
  PrintableView* receipt() const;
  QObject* receiptObject() const { return receipt(); }
  int receiptWidth() const;
  const QVariantList& thumbnails() const { return thumbnails_; }
  bool printing() const { return printing_; }
  const std::optional<SaleView>& sale() const { return view_; }

  Q_INVOKABLE static bool isDesk(qreal width) { return width >= kDeskFrom; }
  // The ticket as a message, shared through the click-to-chat address of the setting "chat.base".
  Q_INVOKABLE QString shareText() const;

  // The print button: the A5 sheet or the receipt, as the receipt printer's settings say.
  Q_INVOKABLE void printTicket();
  QCoro::Task<bool> printNow();
  Q_INVOKABLE void share();
  QCoro::Task<void> shareNow();
  // The refund and cancel entries: they ask for the permission first (permissionWanted when a
  // manager's PIN is needed), then refundWanted or confirmCancelWanted.
  Q_INVOKABLE void refund();
  Q_INVOKABLE void cancelChecked();
  Q_INVOKABLE void answerPermission(bool allowed);
  // The confirmation's yes.
  Q_INVOKABLE void cancel();
  QCoro::Task<void> cancelNow();
  // Locks the till when it locks after a sale; the view then goes to the till.
  Q_INVOKABLE void newSale();

 signals:
  void inputsChanged();
  void changed();
  void receiptChanged();
  // A notice for the view, in the interface language; problem or done.
  void problem(const QString& text);
  void doneNotice(const QString& text);
  void permissionWanted(const QString& permission);
  void confirmCancelWanted();
  void refundWanted();
  void leave(const QString& location);

 private:
  void start();
  void update();
  void rebuildReceipt();
  QVariantList thumbnailsOf() const;
  QString money(qint64 centimes) const;
  QCoro::Task<void> autoPrint();
  void afterPermission(const QString& permission);

  QPointer<QObject> services_;
  ServiceContainer* ref_ = nullptr;
  QString saleId_;
  bool done_ = false;
  bool started_ = false;
  QString language_ = QStringLiteral("fr");
  std::unique_ptr<LiveQuery<std::optional<SaleView>>> sale_;
  std::unique_ptr<LiveQuery<std::vector<SaleRefund>>> refunds_;
  std::optional<SaleView> view_;
  std::vector<SaleRefund> refundRows_;
  SaleReceipt* receipt_ = nullptr;
  QVariantList thumbnails_;
  QString asked_;
  bool printing_ = false;
};
