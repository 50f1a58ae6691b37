#pragma once

// The customer display page's view-model for QML: it makes the screen's state from the run's
// services (App.services) once they are known, and gives the views what they show of the last
// state and the configuration (customer_display_views.h). The catalogue's words that go into a
// joined line are handed in by the page, so a change of language joins them again.

#include <QtQml/qqml.h>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QVariantList>

#include <memory>

#include "features/display/application/customer_display_state.h"
#include "features/display/application/keyed_rows_model.h"

class CustomerDisplayPageState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QObject* services READ services WRITE setServices NOTIFY servicesChanged)
  Q_PROPERTY(CustomerDisplayState* screen READ screen NOTIFY servicesChanged)
  // The display token, for the media requests (empty when none).
  Q_PROPERTY(QString token READ token NOTIFY viewChanged)

  // The catalogue's words of the joined lines. Their own signal: the page binds itemsText to the
  // count, which must not change when a word does.
  Q_PROPERTY(QString discountLabel READ discountLabel WRITE setDiscountLabel NOTIFY wordsChanged)
  Q_PROPERTY(QString itemsText READ itemsText WRITE setItemsText NOTIFY wordsChanged)
  Q_PROPERTY(QString paidWord READ paidWord WRITE setPaidWord NOTIFY wordsChanged)
  Q_PROPERTY(QString seeYouWord READ seeYouWord WRITE setSeeYouWord NOTIFY wordsChanged)
  Q_PROPERTY(QString welcomeWord READ welcomeWord WRITE setWelcomeWord NOTIFY wordsChanged)

  // Cart and paying: rows {id, qty, name, detail, total}, kept by id from one state to the next.
  Q_PROPERTY(KeyedRowsModel* cartRows READ cartRows CONSTANT)
  Q_PROPERTY(bool paying READ paying NOTIFY viewChanged)
  Q_PROPERTY(QString total READ total NOTIFY viewChanged)
  Q_PROPERTY(int count READ count NOTIFY stateChanged)
  Q_PROPERTY(QString footer READ footer NOTIFY viewChanged)
  // Thanks.
  Q_PROPERTY(QString thanksNumber READ thanksNumber NOTIFY viewChanged)
  Q_PROPERTY(bool hasNumber READ hasNumber NOTIFY viewChanged)
  Q_PROPERTY(QString thanksPaid READ thanksPaid NOTIFY viewChanged)
  Q_PROPERTY(QString thanksChange READ thanksChange NOTIFY viewChanged)
  Q_PROPERTY(bool hasChange READ hasChange NOTIFY viewChanged)
  Q_PROPERTY(QString thanksFooter READ thanksFooter NOTIFY viewChanged)
  // Idle: "logo", "photos" or "video"; the media names; the message; the shop name (empty: none).
  Q_PROPERTY(QString idleScreen READ idleScreen NOTIFY viewChanged)
  Q_PROPERTY(QStringList slides READ slides NOTIFY viewChanged)
  Q_PROPERTY(QString video READ video NOTIFY viewChanged)
  Q_PROPERTY(QString logo READ logo NOTIFY viewChanged)
  Q_PROPERTY(QString message READ message NOTIFY viewChanged)
  Q_PROPERTY(QString idleShopName READ idleShopName NOTIFY viewChanged)
  // Board: [{name, last, orders: [text]}].
  Q_PROPERTY(QVariantList boardColumns READ boardColumns NOTIFY viewChanged)
  Q_PROPERTY(bool boardEmpty READ boardEmpty NOTIFY viewChanged)

 public:
  using QObject::QObject;
  ~CustomerDisplayPageState() override;

  QObject* services() const { return services_; }
  void setServices(QObject* services);
  CustomerDisplayState* screen() const { return screen_.get(); }
  QString token() const;

  QString discountLabel() const { return discountLabel_; }
  void setDiscountLabel(const QString& v) { setWord(discountLabel_, v); }
  QString itemsText() const { return itemsText_; }
  void setItemsText(const QString& v) { setWord(itemsText_, v); }
  QString paidWord() const { return paidWord_; }
  void setPaidWord(const QString& v) { setWord(paidWord_, v); }
  QString seeYouWord() const { return seeYouWord_; }
  void setSeeYouWord(const QString& v) { setWord(seeYouWord_, v); }
  QString welcomeWord() const { return welcomeWord_; }
  void setWelcomeWord(const QString& v) { setWord(welcomeWord_, v); }

  KeyedRowsModel* cartRows() { return &cartRows_; }
  bool paying() const;
  QString total() const;
  int count() const;
  QString footer() const;
  QString thanksNumber() const;
  bool hasNumber() const;
  QString thanksPaid() const;
  QString thanksChange() const;
  bool hasChange() const;
  QString thanksFooter() const;
  QString idleScreen() const;
  QStringList slides() const;
  QString video() const;
  QString logo() const;
  QString message() const;
  QString idleShopName() const;
  QVariantList boardColumns() const;
  bool boardEmpty() const;
  // Whether the board's chip ("column/order") came with the last state: only those enter.
  Q_INVOKABLE bool chipEnters(const QString& id) const { return enteringChips_.contains(id); }

  // The page is shown / goes.
  Q_INVOKABLE void open();
  Q_INVOKABLE void close();
  // The board's size unit for its height; the slide after this one.
  Q_INVOKABLE double boardUnit(double height) const;
  Q_INVOKABLE int nextSlide(int index, int count) const;
  Q_INVOKABLE bool sideBySide(double width) const;

 signals:
  void servicesChanged();
  // The screen's state or configuration changed.
  void stateChanged();
  void wordsChanged();
  // What a view shows may have changed (either of the two above).
  void viewChanged();

 private:
  void setWord(QString& word, const QString& value);
  void updateRows();
  const Json& state() const;
  DisplayConfig config() const;

  QPointer<QObject> services_;
  std::shared_ptr<DisplayApi> api_;
  std::unique_ptr<CustomerDisplayState> screen_;
  bool openWanted_ = false;
  QString discountLabel_, itemsText_, paidWord_, seeYouWord_, welcomeWord_;
  QSet<QString> shownChips_;
  QSet<QString> enteringChips_;
  KeyedRowsModel cartRows_{{QStringLiteral("id"), QStringLiteral("qty"), QStringLiteral("name"),
                            QStringLiteral("detail"), QStringLiteral("total")}};
};

struct KeyedRowsModelForeign {
  Q_GADGET
  QML_FOREIGN(KeyedRowsModel)
  QML_NAMED_ELEMENT(KeyedRowsModel)
  QML_UNCREATABLE("made by the page's view-model")
};

// Timers of the customer display (Qt timers; tests give FakeTimers).
extern const Provider<TvTimerFactory> customerDisplayTimersProvider;

// The screen's state as the page reads it; made by the page's view-model only.
struct CustomerDisplayStateForeign {
  Q_GADGET
  QML_FOREIGN(CustomerDisplayState)
  QML_NAMED_ELEMENT(CustomerDisplayState)
  QML_UNCREATABLE("made by CustomerDisplayPageState")
};
