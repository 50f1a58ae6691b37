#pragma once

// The maker's web site address that some texts show: a setting of the build (TALVORIN_SITE,
// "talvorin.ma" unless configured otherwise) that the application may replace at run time.

#include <QtCore/QString>

namespace l10n {

QString siteAddress();
// Texts read after this call show the new address. Safe from any thread.
void setSiteAddress(const QString& address);

}  // namespace l10n
