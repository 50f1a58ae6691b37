#pragma once

// The shop's identity on A4 and A5 documents (address, telephone, e-mail, legal identifiers,
// a footer text) and whether documents start on A5, stored as JSON under "shop.documents" (a
// setting shared between the shop's devices).

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

#include "core/container/service_container.h"
#include "core/json/json.h"
#include "shared/printing/stored_setting.h"

class DocumentInfo {
 public:
  struct Changes {
    std::optional<QString> address = std::nullopt;
    std::optional<QString> phone = std::nullopt;
    std::optional<QString> email = std::nullopt;
    std::optional<QString> ice = std::nullopt;
    std::optional<QString> rc = std::nullopt;
    std::optional<QString> taxId = std::nullopt;
    std::optional<QString> footer = std::nullopt;
    std::optional<bool> paperA5 = std::nullopt;
  };

  QString address;
  QString phone;
  QString email;
  QString ice;
  QString rc;
  QString taxId;
  QString footer;
  bool paperA5 = false;

  DocumentInfo copyWith(const Changes& changes) const;

  // The header lines under the shop's name, each only when not empty: the trimmed address,
  // the phone label and the trimmed phone, the trimmed e-mail, and "ICE …  ·  RC …  ·  IF …"
  // of the identifiers that are set.
  QStringList lines(const QString& phoneLabel) const;

  // The eight keys in their order; a text or truth-value key of another JSON type throws
  // StoredSettingError.
  static DocumentInfo fromJson(const Json& object);
  Json toJson() const;
  QString toJsonText() const;

  bool operator==(const DocumentInfo&) const = default;
};

// The phone label of documents: "Tél.", or "الهاتف" on a right-to-left (Arabic) document.
QString documentPhoneLabel(bool rightToLeft);

class DocumentInfoController : public StoredSettingController {
  Q_OBJECT

 public:
  explicit DocumentInfoController(std::shared_ptr<AppDatabase> db, QObject* parent = nullptr);

  const DocumentInfo& value() const { return value_; }

  QCoro::Task<void> load() override;
  QCoro::Task<void> save(DocumentInfo info);

 private:
  DocumentInfo value_;
};

// Kept for the run; the cloud sync invalidates it when shared settings arrive.
extern const Provider<DocumentInfoController> documentInfoProvider;

// The shop's details once they have been read (a document built right after start).
QCoro::Task<DocumentInfo> loadedDocumentInfo(std::shared_ptr<DocumentInfoController> controller);
