#pragma once

// The folding that searches compare by: letters in lower case and accented Latin letters as their
// base letter, so that "ecran" finds "Écran" and "TVA" finds "tva".

#include <QtCore/QString>

// Lower case by the language-independent Unicode rules, then each of "àâäáãåçéèêëíìîïñóòôöõúùûüýÿœæ"
// as the base letter at the same place in "aaaaaaceeeeiiiinooooouuuuyyoa" (œ a single o, æ a
// single a). Every other character stays; the result has as many characters as the text.
QString foldForSearch(const QString& text);

// Whether the folded text holds the query, which the caller has folded already (after trimming
// what was typed); an empty query is found in everything.
bool foldedContains(const QString& text, const QString& foldedQuery);
