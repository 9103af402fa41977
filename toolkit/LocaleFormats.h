// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The runtime's number formats as the toolkit reads them from locales.

#include <string>

#include "Runtime.h"

// The separators of a named locale ("de_DE", "C", ...), as the toolkit reads them.
TFormatSettings FormatSettingsForLocale(const std::string& localeName);
// Reads the separators of the user's locale into DefaultFormatSettings().
void LoadFormatSettingsFromSystem();
