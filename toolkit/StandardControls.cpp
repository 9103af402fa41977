// SPDX-License-Identifier: GPL-3.0-or-later

#include "StandardControls.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>

namespace {
// Converts through QString::fromStdString, so captions are read as UTF-8.
QString Q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

// ---- TLabel -------------------------------------------------------------

TLabel::TLabel(TComponent* owner) : TControl(owner, new QLabel) {}

// The cast holds because the constructor hands TControl a QLabel as its handle.
QLabel* TLabel::Label() const { return static_cast<QLabel*>(Handle()); }

void TLabel::SetCaption(const std::string& c)
{
    // The base class records the caption first, then the widget and its accessible name follow it.
    TControl::SetCaption(c);
    Label()->setText(Q(c));
    SetAccessibleName(c);
}

// ---- TButton ------------------------------------------------------------

TButton::TButton(TComponent* owner) : TControl(owner, new QPushButton)
{
    PublishEvent("OnClick", OnClick);
    // Keeps the button from becoming a dialog's default when it takes focus, so Enter does not
    // press it.
    Button()->setAutoDefault(false);
    // The widget is the connection's context, so the connection ends when the widget is destroyed.
    QObject::connect(Button(), &QPushButton::clicked, Button(), [this] { FireEvent(OnClick, this); });
}

QPushButton* TButton::Button() const { return static_cast<QPushButton*>(Handle()); }

void TButton::SetCaption(const std::string& c)
{
    TControl::SetCaption(c);
    Button()->setText(Q(c));
    SetAccessibleName(c);
}

void TButton::Click()
{
    // Mirrors Qt, which does not emit clicked for a disabled button.
    if (Enabled())
        FireEvent(OnClick, this);
}

// ---- TCheckBox ----------------------------------------------------------

TCheckBox::TCheckBox(TComponent* owner) : TControl(owner, new QCheckBox)
{
    PublishEvent("OnClick", OnClick);
    QObject::connect(Box(), &QCheckBox::clicked, Box(), [this] {
        // QCheckBox emits clicked only on user interaction, so SetChecked fires OnClick by itself.
        // Neither path fires while properties are being loaded.
        if (!Loading())
            FireEvent(OnClick, this);
    });
}

QCheckBox* TCheckBox::Box() const { return static_cast<QCheckBox*>(Handle()); }

bool TCheckBox::Checked() const { return Box()->isChecked(); }

void TCheckBox::SetChecked(bool c)
{
    // An unchanged state returns early, so setting the same value twice fires OnClick at most
    // once.
    if (c == Checked())
        return;
    // setChecked does not emit clicked, so the connected lambda does not fire OnClick a second
    // time.
    Box()->setChecked(c);
    if (!Loading())
        FireEvent(OnClick, this);
}

void TCheckBox::SetCaption(const std::string& c)
{
    TControl::SetCaption(c);
    Box()->setText(Q(c));
    SetAccessibleName(c);
}

void TCheckBox::SetProperty(const std::string& name, const std::string& value)
{
    if (name == "Checked")
        SetChecked(BoolValue(name, value));
    else if (name == "Alignment") {
        // Only these two names are accepted. EnumValue maps them to the enum.
        FAlignment = EnumValue<TAlignment>(name, value, {{"taLeftJustify", taLeftJustify}, {"taRightJustify", taRightJustify}});
        // Left-justified: the caption stands to the left of the box.
        Box()->setLayoutDirection(FAlignment == taLeftJustify ? Qt::RightToLeft : Qt::LeftToRight);
    } else
        TControl::SetProperty(name, value);
}

// ---- TColorListBox ------------------------------------------------------

namespace {

// The role under which each item stores its TColor as an unsigned value.
constexpr int kColorRole = Qt::UserRole + 1;

// Paints each row as a swatch of its colour and its name; system colours
// are resolved to the desktop's colour each time they are painted.
class SwatchDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        // For a row 20 pixels high, the swatch is 16 pixels and the text starts 22 pixels in. The
        // swatch box sits at left+2, top+2.
        const int swatch = opt.rect.height() - 4;
        opt.rect.adjust(swatch + 6, 0, 0, 0);
        QStyledItemDelegate::paint(p, opt, index);
        TColor c = ColorToRGB(static_cast<TColor>(index.data(kColorRole).toUInt()));
        QRect box(option.rect.left() + 2, option.rect.top() + 2, swatch, swatch);
        p->fillRect(box, QColor(Red(c), Green(c), Blue(c)));
        p->setPen(option.palette.color(QPalette::Text));
        // The outline is shrunk by one pixel so that drawRect's border stays inside the 16-pixel
        // box.
        p->drawRect(box.adjusted(0, 0, -1, -1));
    }
};

}  // namespace

TColorListBox::TColorListBox(TComponent* owner) : TControl(owner, new QListWidget)
{
    PublishEvent("OnClick", OnClick);
    QListWidget* list = List();
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setItemDelegate(new SwatchDelegate(list));
    QObject::connect(list, &QListWidget::currentRowChanged, list, [this](int) {
        // FSettingIndex marks changes the program makes, which must not look like user clicks.
        if (!FSettingIndex && !Loading())
            FireEvent(OnClick, this);
    });
    // The user can move the selection but not clear it.
    QObject::connect(list, &QListWidget::itemSelectionChanged, list, [list] {
        if (list->selectedItems().isEmpty() && list->currentRow() >= 0) {
            // Blocks the list's signals so that reselecting the row does not re-enter this
            // handler.
            QSignalBlocker block(list);
            list->item(list->currentRow())->setSelected(true);
        }
    });
}

QListWidget* TColorListBox::List() const { return static_cast<QListWidget*>(Handle()); }

int TColorListBox::ItemIndex() const { return List()->currentRow(); }

void TColorListBox::SetItemIndex(int i)
{
    FSettingIndex = true;
    List()->setCurrentRow(i);
    // item(i) is null past the end, so an out-of-range index or -1 only moves or clears the
    // current row without selecting anything.
    if (i >= 0 && List()->item(i))
        List()->item(i)->setSelected(true);
    FSettingIndex = false;
}

void TColorListBox::SetColors(const std::vector<TNamedColor>& colors)
{
    FColors = colors;
    // clear() and the insertions move the current row. The flag keeps those moves from firing
    // OnClick.
    FSettingIndex = true;
    List()->clear();
    for (const TNamedColor& c : colors) {
        auto* item = new QListWidgetItem(QString::fromUtf8(c.Name), List());
        item->setData(kColorRole, static_cast<uint>(c.Value));
    }
    FSettingIndex = false;
}

void TColorListBox::SetProperty(const std::string& name, const std::string& value)
{
    // IntValue parses the text. SetItemIndex then selects the row without firing OnClick.
    if (name == "ItemIndex")
        SetItemIndex(IntValue(name, value));
    else
        TControl::SetProperty(name, value);
}
