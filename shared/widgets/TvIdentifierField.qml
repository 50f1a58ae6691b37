import QtQuick
import Talvorin.L10n
import Talvorin.Widgets

// E-mail or phone in one field: an at sign once the text holds "@" or a letter, else a phone.
TvTextField {
    label: L10n.identifierLabel
    hint: L10n.identifierHint
    keyboardType: "email"
    textInputAction: "done"
    autofillHints: ["email", "telephoneNumber", "username"]
    textCapitalization: "none"
    textDirection: "ltr"
    icon: TvFields.identifierLooksLikeEmail(text) ? "alternate_email" : "phone"
}
