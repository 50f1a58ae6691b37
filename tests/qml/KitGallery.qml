import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.Theme
import Talvorin.Widgets

// Every piece of the interface kit on one page, in the current theme and language. Only the
// QML tests load it (tst_kit_gallery.qml), to look at the kit in light and dark, French and
// Arabic.
TvThemeScope {
    id: gallery

    readonly property bool arabic: TvThemeX.language === "ar"
    function t(fr, ar) {
        return arabic ? ar : fr
    }

    LayoutMirroring.enabled: arabic
    LayoutMirroring.childrenInherit: true

    component Section: TvSectionTitle {
        Layout.fillWidth: true
        Layout.topMargin: 8
    }

    component Swatch: ColumnLayout {
        property string name
        property color swatch
        spacing: 2
        Rectangle {
            Layout.preferredWidth: 88
            Layout.preferredHeight: 28
            radius: 6
            color: parent.swatch
            border.width: 1
            border.color: TvThemeX.tv.line
        }
        TvText {
            Layout.preferredWidth: 88
            text: parent.name
            textStyle: TvThemeX.text.labelSmall
            color: TvThemeX.tv.muted
            elide: Text.ElideRight
        }
    }

    RowLayout {
        anchors.fill: parent
        anchors.margins: 20
        spacing: 24

        // Column 1: theme, fields, notices.
        ColumnLayout {
            Layout.preferredWidth: 400
            Layout.alignment: Qt.AlignTop
            spacing: 10

            TvLogo {
                size: 40
            }
            Section {
                text: gallery.t("Palette", "الألوان")
            }
            GridLayout {
                columns: 4
                rowSpacing: 6
                columnSpacing: 8
                Swatch { name: "background"; swatch: TvThemeX.tv.background }
                Swatch { name: "line"; swatch: TvThemeX.tv.line }
                Swatch { name: "muted"; swatch: TvThemeX.tv.muted }
                Swatch { name: "faint"; swatch: TvThemeX.tv.faint }
                Swatch { name: "success"; swatch: TvThemeX.tv.success }
                Swatch { name: "successSoft"; swatch: TvThemeX.tv.successSoft }
                Swatch { name: "warning"; swatch: TvThemeX.tv.warning }
                Swatch { name: "warningSoft"; swatch: TvThemeX.tv.warningSoft }
                Swatch { name: "danger"; swatch: TvThemeX.tv.danger }
                Swatch { name: "dangerSoft"; swatch: TvThemeX.tv.dangerSoft }
                Swatch { name: "accent"; swatch: TvThemeX.tv.accent }
                Swatch { name: "primary"; swatch: TvThemeX.colors.primary }
                Swatch { name: "primaryContainer"; swatch: TvThemeX.colors.primaryContainer }
                Swatch { name: "secondary"; swatch: TvThemeX.colors.secondary }
                Swatch { name: "surface"; swatch: TvThemeX.colors.surface }
                Swatch { name: "surfContHighest"; swatch: TvThemeX.colors.surfaceContainerHighest }
            }
            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: 56
                radius: 12
                gradient: Gradient {
                    orientation: TvThemeX.tv.brandGradientDiagonal ? Gradient.Vertical : Gradient.Horizontal
                    GradientStop { position: 0; color: TvThemeX.tv.brandGradientStart }
                    GradientStop { position: 1; color: TvThemeX.tv.brandGradientEnd }
                }
                TvGrain {
                    anchors.fill: parent
                    density: 28
                }
                TvLogo {
                    anchors.centerIn: parent
                    size: 32
                    onDark: TvThemeX.dark
                }
            }
            Section {
                text: gallery.t("Styles de texte", "أنماط النص")
            }
            TvText { text: gallery.t("Tableau de bord", "لوحة القيادة"); textStyle: TvThemeX.text.displaySmall }
            TvText { text: gallery.t("Titre de page", "عنوان الصفحة"); textStyle: TvThemeX.text.headlineMedium }
            TvText { text: gallery.t("Titre de carte", "عنوان البطاقة"); textStyle: TvThemeX.text.titleLarge }
            TvText { text: gallery.t("Texte courant, 15 px", "نص عادي، 15 بكسل"); textStyle: TvThemeX.text.bodyLarge }
            TvText { text: gallery.t("Texte secondaire en muted", "نص ثانوي باهت"); textStyle: TvThemeX.text.bodySmall }
            TvText { text: "<b>Client</b> & notes"; textStyle: TvThemeX.text.labelLarge }

            Section {
                text: gallery.t("Champs", "الحقول")
            }
            TvTextField {
                Layout.fillWidth: true
                label: gallery.t("Nom du produit", "اسم المنتج")
                hint: gallery.t("Café crème", "قهوة بالحليب")
                icon: "inventory_2"
            }
            TvPhoneField {
                Layout.fillWidth: true
                label: gallery.t("Téléphone", "الهاتف")
            }
            TvIdentifierField {
                Layout.fillWidth: true
                text: "caisse@talvorin.ma"
            }
            TvPasswordField {
                id: passwordField
                Layout.fillWidth: true
                label: gallery.t("Mot de passe", "كلمة المرور")
                text: "cafe2024"
                isNew: true
                meter: Component {
                    PasswordStrengthMeter {
                        password: passwordField.text
                    }
                }
            }
            TvTextField {
                id: erroneous
                Layout.fillWidth: true
                label: gallery.t("Prix", "السعر")
                text: "12,5x"
                keyboardType: "decimal"
                validator: () => gallery.t("Montant invalide", "مبلغ غير صالح")
                Component.onCompleted: validate()
            }
        }

        // Column 2: buttons, banners, tiles, motion.
        ColumnLayout {
            Layout.preferredWidth: 360
            Layout.alignment: Qt.AlignTop
            spacing: 10

            Section {
                text: gallery.t("Boutons et bannières", "الأزرار والتنبيهات")
            }
            TvPrimaryButton {
                Layout.fillWidth: true
                label: gallery.t("Encaisser 128,50 DH", "تحصيل 128,50 درهم")
                trailingIcon: "arrow_forward"
                pressAction: () => {}
            }
            TvPrimaryButton {
                Layout.fillWidth: true
                label: gallery.t("Enregistrement", "جارٍ الحفظ")
                loading: true
                pressAction: () => {}
            }
            TvPrimaryButton {
                Layout.fillWidth: true
                label: gallery.t("Indisponible", "غير متاح")
            }
            TvBanner {
                Layout.fillWidth: true
                tone: TvBannerTone.error
                text: gallery.t("La connexion a échoué. Réessayez.", "فشل الاتصال. حاول مرة أخرى.")
            }
            TvBanner {
                Layout.fillWidth: true
                tone: TvBannerTone.success
                text: gallery.t("Vente enregistrée.", "تم تسجيل البيع.")
            }
            TvBanner {
                Layout.fillWidth: true
                tone: TvBannerTone.info
                text: gallery.t("La caisse est en mode hors ligne.", "الصندوق في وضع عدم الاتصال.")
            }
            TvBanner {
                Layout.fillWidth: true
                tone: TvBannerTone.warning
                text: gallery.t("Stock bas sur 3 produits.", "مخزون منخفض في 3 منتجات.")
            }

            Section {
                text: gallery.t("Tuiles", "المربعات")
            }
            RowLayout {
                spacing: 10
                TvIconTile { icon: "point_of_sale"; size: 48; strong: true }
                TvIconTile { icon: "inventory_2"; size: 48 }
                TvIconTile { icon: "warning_amber"; size: 48; color: TvThemeX.tv.warning; background: TvThemeX.tv.warningSoft }
            }
            RowLayout {
                spacing: 8
                TvActionTile { Layout.preferredWidth: 84; icon: "add_shopping_cart"; label: gallery.t("Nouvelle vente", "بيع جديد"); tapAction: () => {} }
                TvActionTile { Layout.preferredWidth: 84; icon: "inventory"; label: gallery.t("Inventaires", "الجرد"); tapAction: () => {} }
                TvActionTile { Layout.preferredWidth: 84; icon: "delete"; label: gallery.t("Supprimer", "حذف"); danger: true; tapAction: () => {} }
                TvActionTile { Layout.preferredWidth: 84; icon: "lock"; label: gallery.t("Verrouillé", "مقفل") }
            }

            Section {
                text: gallery.t("Mouvement et attente", "الحركة والانتظار")
            }
            RowLayout {
                spacing: 16
                TvCountUp {
                    value: 1234
                    textStyle: TvThemeX.text.headlineLarge
                    format: n => n + " DH"
                }
                TvSpinner {}
                TvLogoMark {
                    size: 36
                }
            }
            TvStaggeredColumn {
                objectName: "staggered"
                Layout.fillWidth: true
                spacing: 6
                TvCard { height: 28; TvText { anchors.centerIn: parent; text: "0 ms" } }
                TvCard { height: 28; TvText { anchors.centerIn: parent; text: "50 ms" } }
                TvCard { height: 28; TvText { anchors.centerIn: parent; text: "90 ms" } }
            }
            TvSkeleton {
                Layout.fillWidth: true
                Layout.preferredHeight: 176
                rows: 3
            }
        }

        // Column 3: desktop parts.
        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            spacing: 10

            TvDeskHeader {
                Layout.fillWidth: true
                subtitle: gallery.t("Ventes du jour par caisse, mises à jour à chaque encaissement.", "مبيعات اليوم حسب الصندوق، تُحدَّث مع كل عملية تحصيل.")
                Button {
                    text: gallery.t("Exporter", "تصدير")
                    flat: true
                }
            }
            TvStatRow {
                Layout.fillWidth: true
                TvStatCard { icon: "payments"; label: gallery.t("Chiffre du jour", "رقم اليوم"); value: "12 480,00 DH" }
                TvStatCard { icon: "receipt_long"; label: gallery.t("Tickets", "التذاكر"); value: "86"; accentColor: TvThemeX.tv.success }
                TvStatCard { icon: "trending_down"; label: gallery.t("Remises", "التخفيضات"); value: "320,00 DH"; accentColor: TvThemeX.tv.warning }
            }
            TvDeskPanel {
                Layout.fillWidth: true
                title: gallery.t("Dernières ventes", "آخر المبيعات")
                icon: "history"
                TvDeskTable {
                    embedded: true
                    rowHeight: 48
                    columns: [
                        { title: gallery.t("Ticket", "التذكرة"), flex: 2, end: false },
                        { title: gallery.t("Client", "الزبون"), flex: 3, end: false },
                        { title: gallery.t("Montant", "المبلغ"), flex: 2, end: true }
                    ]
                    rows: [
                        ["T-000124", "Salma <b>Bennani</b>", "128,50 DH"],
                        ["T-000123", gallery.t("Comptoir", "الكونتوار"), "42,00 DH"],
                        ["T-000122", "Youssef El Idrissi", "1 250,00 DH"]
                    ]
                    rowTapAction: i => {}
                    trailing: Component {
                        TvIcon {
                            property int rowIndex
                            name: "chevron_right"
                            size: 20
                            color: TvThemeX.tv.muted
                        }
                    }
                }
            }
            TvDeskTable {
                shrink: true
                columns: [
                    { title: gallery.t("Produit", "المنتج"), flex: 3 },
                    { title: gallery.t("Stock", "المخزون"), flex: 1, end: true }
                ]
                rows: []
                empty: Component {
                    TvEmptyState {
                        width: 360
                        compact: true
                        icon: "inventory_2"
                        title: gallery.t("Aucun produit", "لا توجد منتجات")
                        body: gallery.t("Ajoutez votre premier produit pour commencer à vendre.", "أضف منتجك الأول لتبدأ البيع.")
                    }
                }
            }
            TvBottomBar {
                Layout.fillWidth: true
                TvPrimaryButton {
                    label: gallery.t("Valider", "تأكيد")
                    pressAction: () => {}
                }
            }
        }
    }
}
