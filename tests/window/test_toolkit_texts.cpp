// SPDX-License-Identifier: GPL-3.0-or-later

// The widget toolkit's own texts, as the user meets them around the
// program's controls: the save dialog, and the context menus of an edit and
// of the picture's scroll bar. They are German in every locale, as the
// program's own texts are; CTest runs these cases in the C and the en_US
// locale.

#include "Fixture.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <functional>
#include <set>
#include <string>

namespace {

using Texts = std::set<std::string>;

// A text as the user reads it: without the mnemonic's '&' and without the
// shortcut that a menu shows after a tab.
std::string Readable(QString text)
{
    text = text.section('\t', 0, 0);
    text.remove(QRegularExpression("&(?!&)"));
    return text.trimmed().toStdString();
}

void Add(Texts& texts, const QString& text)
{
    if (!Readable(text).empty())
        texts.insert(Readable(text));
}

// Every text a widget tree shows or names: titles, labels, button texts,
// tool tips and accessible names, column headers and the items of views.
Texts TextsOf(QWidget* top)
{
    Texts texts;
    Add(texts, top->windowTitle());
    QList<QWidget*> widgets = top->findChildren<QWidget*>();
    widgets.prepend(top);
    for (QWidget* w : widgets) {
        Add(texts, w->toolTip());
        Add(texts, w->accessibleName());
        if (auto* label = qobject_cast<QLabel*>(w))
            Add(texts, label->text());
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            Add(texts, button->text());
        if (auto* header = qobject_cast<QHeaderView*>(w); header && header->model())
            for (int i = 0; i < header->count(); ++i)
                Add(texts, header->model()->headerData(i, header->orientation()).toString());
        for (QAction* action : w->actions()) {
            Add(texts, action->text());
            Add(texts, action->toolTip());
        }
    }
    return texts;
}

std::string Listed(const Texts& texts)
{
    std::string out;
    for (const std::string& t : texts)
        out += "\n  \"" + t + "\"";
    return out;
}

// Each German text is there, and none of the English ones is left.
void ExpectGerman(const Texts& shown, const Texts& german, const Texts& english)
{
    for (const std::string& g : german)
        EXPECT_EQ(shown.count(g), 1u) << "\"" << g << "\" missing; shown:" << Listed(shown);
    for (const std::string& e : english)
        EXPECT_EQ(shown.count(e), 0u) << "English \"" << e << "\" left; shown:" << Listed(shown);
}

class ToolkitTextsTest : public MainWindowTest {
protected:
    // Runs the action, which opens something (modal, or a popup that stays
    // after the action returns), and reads it with the function given once
    // it is open; the function closes it.
    void WhileOpen(const std::function<void()>& open, const std::function<QWidget*()>& find,
                   const std::function<void(QWidget*)>& read)
    {
        bool seen = false;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (QWidget* w = find(); w && w->isVisible() && !seen) {
                seen = true;
                read(w);
            }
        });
        poll.start();
        open();
        QElapsedTimer waited;
        waited.start();
        while (!seen && waited.elapsed() < 5000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        poll.stop();
        EXPECT_TRUE(seen) << "nothing opened";
    }
};

}  // namespace

// The real save dialog, opened by the real button: its title is the
// toolkit's default, in German; its buttons, labels, column headers and
// tool buttons speak German.
TEST_F(ToolkitTextsTest, TheSaveDialogSpeaksGerman)
{
    Show();
    SetPlatformSeam(nullptr);  // the desktop's dialog, not the test's answer
    Texts shown;
    WhileOpen([&] { Click(form->saveButton); },
              [] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); },
              [&](QWidget* dialog) {
                  shown = TextsOf(dialog);
                  static_cast<QDialog*>(dialog)->reject();
              });
    SetPlatformSeam(&seam);
    EXPECT_TRUE(seam.Messages.empty()) << "cancelled: no message";
    ExpectGerman(shown,
                 {"Speichern unter", "Suchen in:", "Dateiname:", "Dateien des Typs:", "Speichern", "Abbrechen",
                  "Name", "Größe", "Typ", "Änderungsdatum", "Zurück", "Übergeordnetes Verzeichnis",
                  "Neuen Ordner erstellen", "Liste", "Details"},
                 {"Save As", "Look in:", "File name:", "Files of type:", "Save", "Cancel", "Size", "Type",
                  "Date Modified", "Back", "Parent Directory", "Create New Folder", "List View", "Detail View"});
}

// The context menus the toolkit brings: an edit's, and the picture's
// scroll bars'.
TEST_F(ToolkitTextsTest, ContextMenusSpeakGerman)
{
    Show();
    struct Case {
        const char* Name;
        QWidget* Widget;
        Texts German, English;
    };
    auto* scrollArea = static_cast<QScrollArea*>(form->pictureView);
    const Case cases[] = {
        {"edit",
         form->bigRadiusEdit,
         {"Rückgängig", "Wiederherstellen", "Ausschneiden", "Kopieren", "Einfügen", "Löschen", "Alles auswählen"},
         {"Undo", "Redo", "Cut", "Copy", "Paste", "Delete", "Select All"}},
        {"horizontal scroll bar",
         scrollArea->horizontalScrollBar(),
         {"Hierher scrollen", "Linker Rand", "Rechter Rand", "Eine Seite nach links", "Eine Seite nach rechts",
          "Nach links scrollen", "Nach rechts scrollen"},
         {"Scroll here", "Left edge", "Right edge", "Page left", "Page right", "Scroll left", "Scroll right"}},
        {"vertical scroll bar",
         scrollArea->verticalScrollBar(),
         {"Hierher scrollen", "Anfang", "Ende", "Eine Seite nach oben", "Eine Seite nach unten", "Nach oben scrollen",
          "Nach unten scrollen"},
         {"Scroll here", "Top", "Bottom", "Page up", "Page down", "Scroll up", "Scroll down"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Texts shown;
        WhileOpen(
            [&] {
                const QPoint middle = c.Widget->rect().center();
                QContextMenuEvent event(QContextMenuEvent::Mouse, middle, c.Widget->mapToGlobal(middle));
                QApplication::sendEvent(c.Widget, &event);
            },
            [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); },
            [&](QWidget* menu) {
                shown = TextsOf(menu);
                menu->close();
            });
        ExpectGerman(shown, c.German, c.English);
    }
}
