// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A list of named colours, each row a swatch of its colour and its name.
// System colours are painted as the desktop paints them now. The user can
// move the selection but not clear it; currentRowChanged tells of a move.

#include <QListWidget>

#include <span>

#include "Graphics.h"

class ColorList : public QListWidget {
    Q_OBJECT

public:
    explicit ColorList(QWidget* parent = nullptr);

    // Replaces the rows; no signal goes out.
    void setColors(std::span<const TNamedColor> colors);
    TColor colorAt(int row) const;
    // The colour of the selected row.
    TColor color() const { return colorAt(currentRow()); }
};
