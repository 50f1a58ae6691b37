#pragma once

// The document settings page ("/settings/documents"): the shop's identity on A4 and A5 documents
// and the paper they start on. Every keystroke and every choice is saved at once through the
// documents' controller (which shows the new value first, then writes "shop.documents").

#include <QtCore/QVariantMap>

#include <memory>

#include "features/home/application/settings/localized_page_state.h"

class DocumentInfoController;

class DocumentSettingsPageState : public LocalizedPageState {
  Q_OBJECT
  // The stored texts by key: address, phone, email, ice, rc, taxId, footer ("" until read).
  Q_PROPERTY(QVariantMap values READ values NOTIFY valuesChanged)
  Q_PROPERTY(bool paperA5 READ paperA5 NOTIFY valuesChanged)

 public:
  explicit DocumentSettingsPageState(QObject* parent = nullptr);
  ~DocumentSettingsPageState() override;

  QVariantMap values() const;
  bool paperA5() const;

  // The field's whole text as typed (nothing trimmed or checked).
  Q_INVOKABLE void setField(const QString& key, const QString& text);
  Q_INVOKABLE void setPaperA5(bool a5);

 signals:
  void valuesChanged();

 protected:
  void attached(ServiceContainer& ref) override;
  void rebuild() override {}

 private:
  std::shared_ptr<DocumentInfoController> documents_;
};
