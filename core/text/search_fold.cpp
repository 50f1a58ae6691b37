#include "core/text/search_fold.h"

namespace {

// Each accented letter and its base letter, at the same place.
const char16_t kAccented[] = u"àâäáãåçéèêëíìîïñóòôöõúùûüýÿœæ";
const char16_t kBase[] = u"aaaaaaceeeeiiiinooooouuuuyyoa";
static_assert(sizeof(kAccented) == sizeof(kBase));

}  // namespace

QString foldForSearch(const QString& text) {
  // QString::toLower uses the locale-independent Unicode case mapping.
  QString out = text.toLower();
  for (QChar& c : out) {
    for (std::size_t i = 0; kAccented[i] != 0; ++i) {
      if (c.unicode() == kAccented[i]) {
        c = QChar(kBase[i]);
        break;
      }
    }
  }
  return out;
}

bool foldedContains(const QString& text, const QString& foldedQuery) {
  return foldedQuery.isEmpty() || foldForSearch(text).contains(foldedQuery);
}
