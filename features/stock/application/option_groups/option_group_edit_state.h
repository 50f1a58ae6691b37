#pragma once

// The option group editor's state: a group's name, its options (added, edited, reordered and
// removed in memory), its choice type and the products it is linked to, saved together through
// OptionRepository::save; and the deletion of a stored group. OptionGroupEditPage.qml lays it
// out.
//
// The links of a stored group arrive after the editor opens. Until they have (and for good
// when reading them failed) the editor neither saves nor lets the products be picked: a save
// from the empty starting set would unlink every product of the group.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

#include "core/container/service_container.h"
#include "core/db/tables/sales_tables.h"
#include "features/stock/data/option_item.h"
#include "l10n/message_keys.h"

class AppLocalizations;

// The option list after a drag of the option at `from` to the gap before position `to` (the
// list's size for the end): taken out, then put back at to - 1 when it came from before, else
// at to. Positions outside the list change nothing.
std::vector<OptionItem> movedOption(std::vector<OptionItem> options, int from, int to);

// An option as the option dialog gives it back: the trimmed name and the price typed (0 when
// it is empty or not an amount).
OptionItem optionFromDialog(const QString& name, const QString& priceText);

class OptionGroupEditPageState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* services READ services WRITE setServices NOTIFY servicesChanged)
  Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY changed)
  // Editing a stored group (false for a new one).
  Q_PROPERTY(bool stored READ stored NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
  Q_PROPERTY(bool multiple READ multiple WRITE setMultiple NOTIFY changed)
  // {key, name, priceText} in their order; key is the position, "-" and the name.
  Q_PROPERTY(QVariantList options READ optionRows NOTIFY changed)
  Q_PROPERTY(QStringList ids READ ids NOTIFY changed)
  Q_PROPERTY(QString linkedText READ linkedText NOTIFY changed)
  // The stored links have been read (at once for a new group).
  Q_PROPERTY(bool linksLoaded READ linksLoaded NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  Q_PROPERTY(bool canSave READ canSave NOTIFY changed)
  // The message of the error banner; empty for none.
  Q_PROPERTY(QString errorText READ errorText NOTIFY changed)

 public:
  explicit OptionGroupEditPageState(QObject* parent = nullptr);
  // Started at once for that group (none for a new one).
  OptionGroupEditPageState(ServiceContainer& container, std::optional<OptionGroup> group, QObject* parent = nullptr);

  QObject* services() const { return services_; }
  void setServices(QObject* services);
  const QString& language() const { return language_; }
  void setLanguage(const QString& language);

  bool stored() const { return group_.has_value(); }
  QString title() const;
  const QString& name() const { return name_; }
  void setName(const QString& name);
  bool multiple() const { return multiple_; }
  void setMultiple(bool multiple);
  QVariantList optionRows() const;
  const std::vector<OptionItem>& options() const { return options_; }
  QStringList ids() const;
  const QSet<QString>& idSet() const { return ids_; }
  QString linkedText() const;
  bool linksLoaded() const { return linksLoaded_; }
  bool busy() const { return busy_; }
  bool canSave() const { return linksLoaded_ && !busy_; }
  QString errorText() const;
  // The error's message key ("errorRequired", "optionsNeedOne", "errorUnknown"); empty for none.
  l10n::MessageKey errorKey() const { return errorKey_; }

  // The group to edit: a map {id, name, multiple, options (their stored text)}, or null for a
  // new group. Reads the stored links of a stored group once the services are known.
  Q_INVOKABLE void start(const QVariant& group);

  // What the option dialog starts with for the option at `position` (-1 for a new one):
  // {name, price}, the price empty for a free option.
  Q_INVOKABLE QVariantMap optionDialogTexts(int position) const;
  // The dialog's answer for that position: "delete", a map {name, price (as typed)}, or
  // nothing. A new option is added at the end; an option without a name changes nothing.
  Q_INVOKABLE void applyOptionDialog(int position, const QVariant& answer);
  Q_INVOKABLE void moveOption(int from, int to);
  // The products picker's answer; ignored until the stored links have been read.
  Q_INVOKABLE void setIds(const QStringList& ids);

  // Checks the name and the options, then saves; the editor closes once saved.
  Q_INVOKABLE void save();
  // Archives the stored group (the page has asked for the confirmation); the editor closes.
  Q_INVOKABLE void remove();

  QCoro::Task<void> runSave();
  QCoro::Task<void> runRemove();

 signals:
  void servicesChanged();
  void changed();
  void nameChanged();
  // Leave the editor: the group was saved or deleted.
  void closed();

 private:
  void attach(ServiceContainer& container);
  void begin();
  QCoro::Task<void> loadLinks();
  std::unique_ptr<AppLocalizations> l10n() const;

  QPointer<QObject> services_;
  ServiceContainer* c_ = nullptr;
  QString language_ = QStringLiteral("fr");
  bool started_ = false;
  bool begun_ = false;
  std::optional<OptionGroup> group_;
  QString name_;
  bool multiple_ = true;
  std::vector<OptionItem> options_;
  QSet<QString> ids_;
  bool linksLoaded_ = false;
  bool busy_ = false;
  l10n::MessageKey errorKey_;
};
