// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A window's stored layout as typed rows, one per control in creation
// order, and the builder that makes the window from it. A row names the
// member it fills (whose type is the control's kind), its settings, the
// handler it calls and where it sits: its parent panel, its place at 96 dpi,
// its alignment or anchors and its place in the tab order. Building runs no
// handler: every control gets its first state before any is connected.
//
// Each window class has its layout as a specialisation of StoredLayout; for
// a class without one, BuildFromStoredLayout does not compile.

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <functional>
#include <map>
#include <span>
#include <stdexcept>
#include <type_traits>
#include <variant>
#include <vector>

#include "AnchorLayout.h"
#include "ColorList.h"
#include "EventGuard.h"
#include "PictureView.h"
#include "UpDownArrows.h"

template <class W>
using Handler = void (W::*)();

// Where a control sits.
template <class W>
struct ControlPlace {
    QFrame* W::*parent = nullptr;  // the panel it sits on; none: the window itself
    QRect place = {};              // within the parent, at 96 dpi; none for a label beside its edit
    Align align = Align::None;
    Anchors anchors = kAnchorsTopLeft;
    int tabOrder = -1;  // within its parent; -1 for none
};

// A lowered panel that lays out its own controls.
template <class W>
struct PanelRow {
    QFrame* W::*member;
};
// A caption; beside an edit (the label names it for screen readers too).
template <class W>
struct LabelRow {
    QLabel* W::*member;
    const char* caption;
    QLineEdit* W::*edit = nullptr;
    int spacing = 3;  // between the label's right edge and the edit
};
template <class W>
struct EditRow {
    QLineEdit* W::*member;
    const char* text;
    Handler<W> onChange = nullptr;  // every change of the text, the program's own included
};
template <class W>
struct ArrowsRow {
    UpDownArrows* W::*member;
    QLineEdit* W::*edit;
    int minimum, maximum, position;
};
// A group of radio buttons, one a row, one of them checked.
template <class W>
struct ChoiceRow {
    QGroupBox* W::*member;
    QButtonGroup* W::*buttons;
    const char* caption;
    std::span<const char* const> items;
    int checked;
    Handler<W> onChange = nullptr;  // another button checked, by the user or the program
};
template <class W>
struct ColorListRow {
    ColorList* W::*member;
    std::span<const TNamedColor> colors;
    int selected;
    const char* accessibleName;
    Handler<W> onChange = nullptr;  // the user moved the selection
};
template <class W>
struct CheckBoxRow {
    QCheckBox* W::*member;
    const char* caption;
    bool checked;
    bool captionLeft = false;
    Handler<W> onToggle = nullptr;  // the state changed, by the user or the program
};
template <class W>
struct ButtonRow {
    QPushButton* W::*member;
    const char* caption;
    bool enabled = true;
    Handler<W> onClick = nullptr;
};
template <class W>
struct PictureRow {
    PictureView* W::*member;
    const char* accessibleName;
    const char* accessibleDescription;
    const char* pictureName;  // the picture's own accessible name
};

template <class W>
struct ControlRow {
    std::variant<PanelRow<W>, LabelRow<W>, EditRow<W>, ArrowsRow<W>, ChoiceRow<W>, ColorListRow<W>, CheckBoxRow<W>,
                 ButtonRow<W>, PictureRow<W>>
        control;
    ControlPlace<W> at;
};

// The window itself.
struct WindowSettings {
    const char* caption;
    QSize clientSize;  // when not maximised, at 96 dpi
    bool maximised;    // as it first shows
};

// Specialised for each window class: static WindowSettings window(); and
// static std::span<const ControlRow<W>> controls();
template <class W>
struct StoredLayout;

namespace windowlayout {

// The focus chain: each parent's controls by their tab order, a panel's
// own controls where the panel stands in its parent's order.
struct TabStop {
    int order;
    QWidget* widget;
    bool takesFocus;
};
void ChainTabOrder(QWidget* window, const std::map<QWidget*, std::vector<TabStop>>& stops);

// Runs the window's handler under the event guard.
template <class W>
auto Guarded(W& window, Handler<W> handler)
{
    return [&window, handler] { GuardEvent([&] { (window.*handler)(); }); };
}

template <class W>
class Builder {
public:
    explicit Builder(W& window) : m_window(window) {}

    void Build(const WindowSettings& settings, std::span<const ControlRow<W>> rows)
    {
        m_window.setWindowTitle(QString::fromUtf8(settings.caption));
        m_window.resize(settings.clientSize);
        new AnchorLayout(&m_window, settings.clientSize, 0);
        for (const ControlRow<W>& row : rows)
            std::visit([&](const auto& control) { Make(control, row.at); }, row.control);
        for (const ControlRow<W>& row : rows)
            if (const auto* arrows = std::get_if<ArrowsRow<W>>(&row.control))
                (m_window.*arrows->member)->setEdit(m_window.*arrows->edit);
        ChainTabOrder(&m_window, m_stops);
        for (const ControlRow<W>& row : rows)
            std::visit([&](const auto& control) { Connect(control); }, row.control);
    }

private:
    QWidget* Parent(const ControlPlace<W>& at)
    {
        if (!at.parent)
            return &m_window;
        QFrame* panel = m_window.*at.parent;
        if (!panel)
            throw std::logic_error("a control's panel comes after it in the layout");
        return panel;
    }

    // Fills the member with a new widget on the row's parent, at its place.
    template <class T>
    T* Add(T* W::*member, const ControlPlace<W>& at, bool takesFocus)
    {
        QWidget* parent = Parent(at);
        T* widget = new T(parent);
        m_window.*member = widget;
        static_cast<AnchorLayout*>(parent->layout())->addPlaced(widget, at.place, at.align, at.anchors);
        if (at.tabOrder >= 0)
            m_stops[parent].push_back({at.tabOrder, widget, takesFocus});
        return widget;
    }

    void Make(const PanelRow<W>& r, const ControlPlace<W>& at)
    {
        QFrame* panel = Add(r.member, at, false);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setLineWidth(1);
        new AnchorLayout(panel, at.place.size(), panel->frameWidth());
    }
    void Make(const LabelRow<W>& r, const ControlPlace<W>& at)
    {
        QWidget* parent = Parent(at);
        auto* label = new QLabel(QString::fromUtf8(r.caption), parent);
        m_window.*r.member = label;
        auto* layout = static_cast<AnchorLayout*>(parent->layout());
        if (!r.edit) {
            layout->addPlaced(label, at.place, at.align, at.anchors);
            return;
        }
        QLineEdit* edit = m_window.*r.edit;
        label->setBuddy(edit);
        edit->setAccessibleName(label->text());  // a screen reader names the edit by its label
        layout->addBeside(label, edit, r.spacing);
    }
    void Make(const EditRow<W>& r, const ControlPlace<W>& at) { Add(r.member, at, true)->setText(QString::fromUtf8(r.text)); }
    void Make(const ArrowsRow<W>& r, const ControlPlace<W>& at)
    {
        UpDownArrows* arrows = Add(r.member, at, false);
        arrows->setRange(r.minimum, r.maximum);
        arrows->setPosition(r.position);
    }
    void Make(const ChoiceRow<W>& r, const ControlPlace<W>& at)
    {
        QGroupBox* box = Add(r.member, at, true);
        box->setTitle(QString::fromUtf8(r.caption));
        auto* buttons = new QButtonGroup(box);
        m_window.*r.buttons = buttons;
        auto* rows = new EvenRowsLayout(box, 6);
        for (size_t i = 0; i < r.items.size(); ++i) {
            auto* button = new QRadioButton(QString::fromUtf8(r.items[i]), box);
            buttons->addButton(button, static_cast<int>(i));
            rows->addWidget(button);
        }
        if (QAbstractButton* checked = buttons->button(r.checked))
            checked->setChecked(true);
    }
    void Make(const ColorListRow<W>& r, const ControlPlace<W>& at)
    {
        ColorList* list = Add(r.member, at, true);
        list->setColors(r.colors);
        list->setCurrentRow(r.selected);
        list->setAccessibleName(QString::fromUtf8(r.accessibleName));
    }
    void Make(const CheckBoxRow<W>& r, const ControlPlace<W>& at)
    {
        QCheckBox* box = Add(r.member, at, true);
        box->setText(QString::fromUtf8(r.caption));
        box->setChecked(r.checked);
        if (r.captionLeft)
            box->setLayoutDirection(Qt::RightToLeft);
    }
    void Make(const ButtonRow<W>& r, const ControlPlace<W>& at)
    {
        QPushButton* button = Add(r.member, at, true);
        button->setText(QString::fromUtf8(r.caption));
        button->setAutoDefault(false);
        button->setEnabled(r.enabled);
    }
    void Make(const PictureRow<W>& r, const ControlPlace<W>& at)
    {
        PictureView* view = Add(r.member, at, true);
        view->setAccessibleName(QString::fromUtf8(r.accessibleName));
        view->setAccessibleDescription(QString::fromUtf8(r.accessibleDescription));
        view->pictureWidget()->setAccessibleName(QString::fromUtf8(r.pictureName));
    }

    void Connect(const PanelRow<W>&) {}
    void Connect(const LabelRow<W>&) {}
    void Connect(const ArrowsRow<W>&) {}
    void Connect(const PictureRow<W>&) {}
    void Connect(const EditRow<W>& r)
    {
        if (r.onChange)
            QObject::connect(m_window.*r.member, &QLineEdit::textChanged, &m_window, Guarded(m_window, r.onChange));
    }
    void Connect(const ChoiceRow<W>& r)
    {
        if (!r.onChange)
            return;
        auto handler = Guarded(m_window, r.onChange);
        QObject::connect(m_window.*r.buttons, &QButtonGroup::idToggled, &m_window, [handler](int, bool checked) {
            if (checked)
                handler();
        });
    }
    void Connect(const ColorListRow<W>& r)
    {
        if (r.onChange)
            QObject::connect(m_window.*r.member, &QListWidget::currentRowChanged, &m_window, Guarded(m_window, r.onChange));
    }
    void Connect(const CheckBoxRow<W>& r)
    {
        if (r.onToggle)
            QObject::connect(m_window.*r.member, &QCheckBox::toggled, &m_window, Guarded(m_window, r.onToggle));
    }
    void Connect(const ButtonRow<W>& r)
    {
        if (r.onClick)
            QObject::connect(m_window.*r.member, &QPushButton::clicked, &m_window, Guarded(m_window, r.onClick));
    }

    W& m_window;
    std::map<QWidget*, std::vector<TabStop>> m_stops;
};

}  // namespace windowlayout

// Builds the window from its class's stored layout.
template <class W>
void BuildFromStoredLayout(W& window)
{
    windowlayout::Builder<W>(window).Build(StoredLayout<W>::window(), StoredLayout<W>::controls());
}
