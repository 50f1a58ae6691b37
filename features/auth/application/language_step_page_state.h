#pragma once

// The first-run language step after a shop was created: the language suggested for the shop's
// country first (applied as soon as the page shows, unless a language was picked before), then
// the other interface languages; each choice switches the whole interface at once, "Continuer"
// ends the step.

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariantList>

#include <memory>

class LanguageStep;
class PreferencesController;

class LanguageStepPageState : public QObject {
  Q_OBJECT
  // { code, name, selected, recommended, countryFlag and countryNameKey (the shop's country:
  // its flag and the catalogue key of its name, which the view gives in the interface
  // language; only with recommended) } per choice, in order.
  Q_PROPERTY(QVariantList choices READ choices NOTIFY changed)

 public:
  LanguageStepPageState(std::shared_ptr<LanguageStep> step, std::shared_ptr<PreferencesController> preferences,
                        QObject* parent = nullptr);
  ~LanguageStepPageState() override;

  QVariantList choices() const;
  // The codes of the choices, in order.
  QStringList codes() const;

  // Once the page is on screen: the suggested language, when a question was pending at opening
  // and no language had been picked.
  Q_INVOKABLE void shown();
  Q_INVOKABLE void choose(const QString& code);
  Q_INVOKABLE void finish();

 signals:
  void changed();

 private:
  std::shared_ptr<LanguageStep> step_;
  std::shared_ptr<PreferencesController> preferences_;
  // The suggestion of the question pending at opening, when no language was picked before.
  QString toApply_;
};
