// SPDX-License-Identifier: GPL-3.0-or-later

#include "LocaleFormats.h"

#include <QLocale>

// Only the two separators come from the locale; every other field keeps the value a freshly
// constructed TFormatSettings gives it.
static TFormatSettings SettingsOf(const QLocale& locale)
{
    TFormatSettings s;
    s.DecimalSeparator = locale.decimalPoint().toStdString();
    s.ThousandSeparator = locale.groupSeparator().toStdString();
    return s;
}

TFormatSettings FormatSettingsForLocale(const std::string& localeName)
{
    return SettingsOf(QLocale(QString::fromStdString(localeName)));
}

void LoadFormatSettingsFromSystem()
{
    // Assigns through the reference, so all later formatting that reads DefaultFormatSettings()
    // uses the user's separators.
    DefaultFormatSettings() = SettingsOf(QLocale::system());
}
