#pragma once

// The three prompts that may stand between a tap and a cart line: the variant picker, the
// options sheet and the price and quantity dialog. The add flow asks them through TillPrompts;
// on screen QmlTillPrompts makes one state per prompt and tells the view to open it, and the
// answer comes back when the view confirms or closes it (closing gives nothing). A prompt whose
// view goes away unanswered gives nothing too.

#include <QtCore/QFuture>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QPromise>
#include <QtCore/QVariant>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <vector>

#include "core/container/service_container.h"
#include "features/pos/application/till/till_rules.h"

class TillPrompts {
 public:
  virtual ~TillPrompts() = default;
  virtual QCoro::Task<std::optional<Product>> pickVariant(Product parent, std::vector<ProductWithStock> variants) = 0;
  virtual QCoro::Task<std::optional<std::vector<OptionItem>>> pickOptions(Product product,
                                                                          std::vector<OptionGroup> groups) = 0;
  virtual QCoro::Task<std::optional<SaleLineAnswer>> askSaleLine(Product product, bool askPrice, bool askQty,
                                                                 qint64 unitPrice) = 0;
};

// One answer awaited from a view: finished once, with a value or with nothing.
template <class T>
class PromptReply {
 public:
  PromptReply() { promise_.start(); }
  ~PromptReply() { finish(std::nullopt); }
  void finish(std::optional<T> value) {
    if (done_) return;
    done_ = true;
    value_ = std::move(value);
    promise_.finish();
  }
  QFuture<void> future() { return promise_.future(); }
  const std::optional<T>& value() const { return value_; }

 private:
  QPromise<void> promise_;
  bool done_ = false;
  std::optional<T> value_;
};

// The variant picker: one tile per variant, highlighted while the cart holds it.
class VariantSheetState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString title READ title CONSTANT)
  // {id, label, price, tracksStock, out (stock below 1), stock (the stock text), inCart}
  Q_PROPERTY(QVariantList tiles READ tiles NOTIFY changed)
 public:
  VariantSheetState(ServiceContainer& ref, Product parent, std::vector<ProductWithStock> variants,
                    std::shared_ptr<PromptReply<Product>> reply, QObject* parentObject = nullptr);
  ~VariantSheetState() override;

  QString title() const { return parent_.nameFr; }
  QVariantList tiles() const;
  Q_INVOKABLE void choose(const QString& productId);
  Q_INVOKABLE void close();

 signals:
  void changed();
  void closed();

 private:
  ServiceContainer& ref_;
  Product parent_;
  std::vector<ProductWithStock> variants_;
  std::shared_ptr<PromptReply<Product>> reply_;
};

// The options sheet: chips per group, the running total on the add button.
class OptionsSheetState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString title READ title CONSTANT)
  // {name, heading ("name  ·  kind"), multiple, chips: [{label, picked}]}
  Q_PROPERTY(QVariantList groups READ groups NOTIFY changed)
  // "Ajouter  ·  12,00 DH"
  Q_PROPERTY(QString addLabel READ addLabel NOTIFY changed)
 public:
  OptionsSheetState(ServiceContainer& ref, Product product, std::vector<OptionGroup> groups,
                    std::shared_ptr<PromptReply<std::vector<OptionItem>>> reply, QObject* parent = nullptr);
  ~OptionsSheetState() override;

  QString title() const { return product_.nameFr; }
  QVariantList groups() const;
  QString addLabel() const;
  const OptionsChoice& choice() const { return choice_; }
  Q_INVOKABLE void set(int group, int option, bool chosen);
  Q_INVOKABLE void confirm();
  Q_INVOKABLE void close();

 signals:
  void changed();
  void closed();

 private:
  ServiceContainer& ref_;
  Product product_;
  std::vector<OptionGroup> groups_;
  OptionsChoice choice_;
  std::shared_ptr<PromptReply<std::vector<OptionItem>>> reply_;
};

// The price and quantity dialog.
class SaleLineDialogState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(bool askPrice READ askPrice CONSTANT)
  Q_PROPERTY(bool askQty READ askQty CONSTANT)
  Q_PROPERTY(bool decimals READ decimals CONSTANT)
  Q_PROPERTY(QString unitSuffix READ unitSuffix CONSTANT)
  Q_PROPERTY(QString currency READ currency CONSTANT)
  Q_PROPERTY(QString qtyHint READ qtyHint CONSTANT)
  Q_PROPERTY(QString priceLabel READ priceLabel CONSTANT)
  Q_PROPERTY(int compactBelow READ compactBelow CONSTANT)
  Q_PROPERTY(QString qtyText READ qtyText WRITE setQtyText NOTIFY changed)
  Q_PROPERTY(QString priceText READ priceText WRITE setPriceText NOTIFY changed)
  Q_PROPERTY(bool qtyError READ qtyError NOTIFY changed)
  Q_PROPERTY(bool priceError READ priceError NOTIFY changed)
  // The line total as money, or "—".
  Q_PROPERTY(QString total READ total NOTIFY changed)
  // {value, label}
  Q_PROPERTY(QVariantList quick READ quick CONSTANT)
 public:
  SaleLineDialogState(ServiceContainer& ref, Product product, bool askPrice, bool askQty, qint64 unitPrice,
                      std::shared_ptr<PromptReply<SaleLineAnswer>> reply, QObject* parent = nullptr);
  ~SaleLineDialogState() override;

  QString title() const;
  bool askPrice() const { return form_.askPrice(); }
  bool askQty() const { return form_.askQty(); }
  bool decimals() const { return allowsDecimals(form_.unit()); }
  QString unitSuffix() const;
  QString currency() const;
  QString qtyHint() const { return decimals() ? QStringLiteral("0,000") : QStringLiteral("1"); }
  QString priceLabel() const;
  int compactBelow() const { return form_.compactBelow(); }
  QString qtyText() const { return form_.qtyText(); }
  void setQtyText(const QString& text);
  QString priceText() const { return form_.priceText(); }
  void setPriceText(const QString& text);
  bool qtyError() const { return form_.qtyError(); }
  bool priceError() const { return form_.priceError(); }
  QString total() const;
  QVariantList quick() const;
  const SaleLineForm& form() const { return form_; }

  Q_INVOKABLE void pickQuick(qint64 qtyMilli);
  // True when the dialog closed with the answer; otherwise the refused field should take the
  // focus: "qty" or "price" in focusField.
  Q_INVOKABLE bool confirm();
  Q_INVOKABLE QString focusField() const { return form_.qtyError() ? QStringLiteral("qty") : QStringLiteral("price"); }
  Q_INVOKABLE void close();

 signals:
  void changed();
  void closed();

 private:
  ServiceContainer& ref_;
  Product product_;
  SaleLineForm form_;
  std::shared_ptr<PromptReply<SaleLineAnswer>> reply_;
};

// The prompts on screen: each ask makes its state and tells the view, which owns the state
// from then on and deletes it when the prompt has closed.
class QmlTillPrompts : public QObject, public TillPrompts {
  Q_OBJECT
 public:
  explicit QmlTillPrompts(ServiceContainer& ref, QObject* parent = nullptr);

  QCoro::Task<std::optional<Product>> pickVariant(Product parent, std::vector<ProductWithStock> variants) override;
  QCoro::Task<std::optional<std::vector<OptionItem>>> pickOptions(Product product,
                                                                  std::vector<OptionGroup> groups) override;
  QCoro::Task<std::optional<SaleLineAnswer>> askSaleLine(Product product, bool askPrice, bool askQty,
                                                         qint64 unitPrice) override;

 signals:
  void variantAsked(VariantSheetState* sheet);
  void optionsAsked(OptionsSheetState* sheet);
  void saleLineAsked(SaleLineDialogState* dialog);

 private:
  ServiceContainer& ref_;
};

// The interface language's money formatter and catalogue, from the preferences.
QString tillLanguage(ServiceContainer& ref);
