#pragma once

// The static tables behind AppLocalizations: one LanguageTable per language, generated from the
// key files into catalogue_<lang>.cpp. Every text lives in read-only data; a plain message is
// handed out as a QString over that data, which allocates nothing.

#include <QtCore/QString>
#include <QtCore/QStringView>

#include "l10n/plural_rules.h"

namespace l10n {

// A constant text: UTF-16, null-terminated, `size` code units without the terminator.
struct Literal {
  const char16_t* text;
  qsizetype size;
};

// One piece of a message with parameters: a literal, a parameter (by position) or the web site
// address.
struct Piece {
  static constexpr int kLiteral = -1;
  static constexpr int kSite = -2;
  const char16_t* text;
  qsizetype size;
  int param;
};

struct PieceList {
  const Piece* pieces;
  qsizetype count;  // 0: the form is absent
};

// The forms of a plural message, indexed by PluralCategory.
struct PluralForms {
  PieceList forms[kPluralCategoryCount];
};

struct LanguageTable {
  const char16_t* code;
  const Literal* plain;
  const PieceList* sitePlain;
  const PieceList* param;
  const PluralForms* plural;
};

extern const LanguageTable kArabic;
extern const LanguageTable kEnglish;
extern const LanguageTable kSpanish;
extern const LanguageTable kFrench;
extern const LanguageTable kItalian;
extern const LanguageTable kTurkish;

// A QString over static data: no allocation, no copy.
inline QString staticText(const char16_t* text, qsizetype size) {
  return QString::fromRawData(reinterpret_cast<const QChar*>(text), size);
}

// The pieces put together with `args` (already written as text) and the web site address.
QString assemble(const PieceList& list, const QStringView* args, qsizetype argCount);

// The text of a plain message that holds the web site address, kept until the address changes
// so that repeated reads allocate nothing.
QString siteText(const PieceList& list);

}  // namespace l10n
