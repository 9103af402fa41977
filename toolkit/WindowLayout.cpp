// SPDX-License-Identifier: GPL-3.0-or-later

#include "WindowLayout.h"

namespace windowlayout {

namespace {

// Walks depth-first: each parent's stops in tab order, and right after each stop come the stops of
// its own children, so a panel's controls take the panel's place in the chain.
void Collect(QWidget* parent, const std::map<QWidget*, std::vector<TabStop>>& stops, std::vector<QWidget*>& chain)
{
    const auto found = stops.find(parent);
    if (found == stops.end())
        return;
    std::vector<TabStop> children = found->second;
    // Sorts a copy, since the map is const; equal orders keep their layout order.
    std::stable_sort(children.begin(), children.end(),
                     [](const TabStop& a, const TabStop& b) { return a.order < b.order; });
    for (const TabStop& stop : children) {
        if (stop.takesFocus)
            chain.push_back(stop.widget);
        // Recurses even when the stop takes no focus, as a panel does not.
        Collect(stop.widget, stops, chain);
    }
}

}  // namespace

void ChainTabOrder(QWidget* window, const std::map<QWidget*, std::vector<TabStop>>& stops)
{
    std::vector<QWidget*> chain;
    Collect(window, stops, chain);
    // Links neighbours pairwise; with fewer than two widgets nothing is set.
    for (size_t i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
}

}  // namespace windowlayout
