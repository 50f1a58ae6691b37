import QtQuick
import Talvorin.L10n
import Talvorin.Theme

// The mark at the end of the phone or e-mail field: confirmed, not verified, or nothing.
TvText {
    id: root

    // "verified", "notVerified" or "".
    property string mark

    visible: mark.length > 0
    rightPadding: 12
    leftPadding: 8
    text: mark === "verified" ? L10n.verified : L10n.notVerified
    textStyle: TvThemeX.text.labelMedium
    weight: 600
    color: mark === "verified" ? TvThemeX.tv.success : TvThemeX.tv.danger
}
