/*
 * Checks folding through a table of inputs and expected results, then checks that foldedContains
 * folds the text while taking its query as already folded. The first test also compares lengths,
 * so a replacement that dropped or added characters would show up even apart from the spelling.
 */
#include "core/text/search_fold.h"

#include <gtest/gtest.h>

namespace {

TEST(SearchFoldTest, FoldsCaseAndLatinAccentsLetterForLetter) {
  struct Case {
    QString text;
    QString folded;
  };
  const Case cases[] = {
      {QStringLiteral("Écran Œuvre"), QStringLiteral("ecran ouvre")},
      {QStringLiteral("ÇA"), QStringLiteral("ca")},
      {QStringLiteral("Türkçe"), QStringLiteral("turkce")},
      {QStringLiteral("àâäáãå çéèêë íìîï ñ óòôöõ úùûü ýÿ œæ"), QStringLiteral("aaaaaa ceeee iiii n ooooo uuuu yy oa")},
      {QStringLiteral("ÀÂÄÁÃÅ ÉÈÊË ÆŒ Ÿ"), QStringLiteral("aaaaaa eeee ao y")},
      // Arabic, digits, punctuation and a character outside the basic plane stay as they are.
      {QStringLiteral("العربية"), QStringLiteral("العربية")},
      {QStringLiteral("TVA 20 % · n°1 😀"), QStringLiteral("tva 20 % · n°1 😀")},
      // Letters the table does not name keep their accent.
      {QStringLiteral("ß ø ł š"), QStringLiteral("ß ø ł š")},
      {QString(), QString()},
  };
  for (const Case& c : cases) {
    const QString folded = foldForSearch(c.text);
    EXPECT_EQ(folded, c.folded) << c.text.toStdString();
    // The length is held against the lower-cased text, which leaves the accent step alone under
    // test: it swaps one UTF-16 unit for one.
    EXPECT_EQ(folded.size(), c.text.toLower().size()) << c.text.toStdString();
  }
}

TEST(SearchFoldTest, ContainsComparesFoldedTextWithAFoldedQuery) {
  EXPECT_TRUE(foldedContains(QStringLiteral("Imprimante et tiroir"), QStringLiteral("imprimante")));
  EXPECT_TRUE(foldedContains(QStringLiteral("TVA et taxes"), QStringLiteral("tva")));
  EXPECT_TRUE(foldedContains(QStringLiteral("Écran client"), QStringLiteral("ecran")));
  // A null QString counts as empty, so the answer is true before the text is folded.
  EXPECT_TRUE(foldedContains(QStringLiteral("anything"), QString()));
  EXPECT_FALSE(foldedContains(QStringLiteral("Ticket de vente"), QStringLiteral("tva")));
}

}  // namespace
