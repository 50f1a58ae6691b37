#pragma once

// The sales receipt page: style, logo, paper, the receipt's language, the texts at the top and
// bottom and the details shown, each saved at once, with a live preview of a fixed sample
// receipt drawn by the till's own receipt view.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <QCoro/QCoroTask>

#include <memory>

#include "core/container/service_container.h"
#include "features/pos/application/receipt/receipt_view.h"
#include "shared/printing/ticket_layout.h"

class AppLocalizations;

// The sample the preview shows, in the receipt's language.
ReceiptData ticketSample(const AppLocalizations& l, const QString& storeName, const QString& sellerName, bool arabic,
                         const QDateTime& now);

class TicketSettingsPageState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* services READ services WRITE setServices NOTIFY changed)
  // The interface language (the preview follows it when the layout has none).
  Q_PROPERTY(QString interfaceLanguage READ interfaceLanguage WRITE setInterfaceLanguage NOTIFY changed)
  Q_PROPERTY(QString style READ style NOTIFY changed)
  Q_PROPERTY(bool hasLogo READ hasLogo NOTIFY changed)
  // The photo folder is known: the logo section shows.
  Q_PROPERTY(bool canHaveLogo READ canHaveLogo NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  Q_PROPERTY(int paperMm READ paperMm NOTIFY changed)
  // The list's selection: the layout's language when supported, else "" (the app's language).
  Q_PROPERTY(QString language READ language NOTIFY changed)
  // {code, label}: "" first, then the supported languages by their own names.
  Q_PROPERTY(QVariantList languages READ languages CONSTANT)
  Q_PROPERTY(QString headerField READ headerField NOTIFY fieldsChanged)
  Q_PROPERTY(QString footerField READ footerField NOTIFY fieldsChanged)
  // The eight switches by key: showStoreName, showNumber, showDate, showSeller, showCustomer,
  // showUnitPrice, showPayments, showBarcode.
  Q_PROPERTY(QVariantMap shows READ shows NOTIFY changed)
  Q_PROPERTY(PrintableView* preview READ preview NOTIFY previewChanged)

 public:
  static constexpr int kWideFrom = 760;

  explicit TicketSettingsPageState(QObject* parent = nullptr);

  QObject* services() const { return services_; }
  void setServices(QObject* services);
  void attach(ServiceContainer& ref);
  const QString& interfaceLanguage() const { return interfaceLanguage_; }
  void setInterfaceLanguage(const QString& language);

  TicketLayout layout() const;
  QString style() const { return ticketStyleName(layout().style); }
  bool hasLogo() const { return !layout().logo.isEmpty(); }
  bool canHaveLogo() const;
  bool busy() const { return busy_; }
  int paperMm() const;
  QString language() const;
  static QVariantList languages();
  const QString& headerField() const { return headerField_; }
  const QString& footerField() const { return footerField_; }
  QVariantMap shows() const;
  PrintableView* preview() const { return preview_; }
  ReceiptView* receiptPreview() const { return preview_; }
  Q_INVOKABLE static bool isWide(qreal width) { return width >= kWideFrom; }

  Q_INVOKABLE void setStyle(const QString& style);
  Q_INVOKABLE void setPaperMm(int mm);
  Q_INVOKABLE void setLanguage(const QString& code);
  // Each keystroke: the field keeps the text as typed, the layout takes it trimmed.
  Q_INVOKABLE void setHeaderField(const QString& text);
  Q_INVOKABLE void setFooterField(const QString& text);
  Q_INVOKABLE void setShow(const QString& key, bool on);

  // Picks a picture, converts it for the paper and makes it the logo; the earlier logo file is
  // deleted once the new name is saved. A failure shows errorUnknown.
  Q_INVOKABLE void pickLogo();
  QCoro::Task<void> pickingLogo();
  Q_INVOKABLE void removeLogo();

 signals:
  void changed();
  void fieldsChanged();
  void previewChanged();
  // A problem to show, in the interface language.
  void notice(const QString& text);

 private:
  void save(const TicketLayout::Changes& changes);
  void update();
  void rebuildPreview();

  QPointer<QObject> services_;
  ServiceContainer* ref_ = nullptr;
  QString interfaceLanguage_ = QStringLiteral("fr");
  QString headerField_;
  QString footerField_;
  bool fieldsMade_ = false;
  bool busy_ = false;
  QPointer<ReceiptView> preview_;
};
