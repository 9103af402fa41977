// SPDX-License-Identifier: GPL-3.0-or-later

// The toolkit's settings are neither read nor written. CTest runs this with
// a home of its own that holds the file dialog's settings as the toolkit
// keeps them (tests/window/data/home), naming another folder everywhere:
// the real save dialog, opened by the real button, takes none of it, and the
// file stays as it was.

#include "Fixture.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QTimer>
#include <QUrl>

namespace {

const QString kOtherFolder = QStringLiteral("/usr/share");

QByteArray Contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

using ToolkitSettingsTest = MainWindowTest;

}  // namespace

TEST_F(ToolkitSettingsTest, TheSaveDialogTakesNothingFromThemAndWritesNothing)
{
    const QString settingsPath = QDir::home().filePath(".config/QtProject.conf");
    const QByteArray before = Contents(settingsPath);
    ASSERT_TRUE(before.contains("lastVisited=file://" + kOtherFolder.toUtf8()))
        << "the home with the settings is missing: " << settingsPath.toStdString();

    Show();
    SetPlatformSeam(nullptr);  // the desktop's dialog
    bool seen = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || seen)
            return;
        seen = true;
        EXPECT_NE(dialog->directory().absolutePath(), kOtherFolder) << "the last folder was read";
        EXPECT_FALSE(dialog->sidebarUrls().contains(QUrl::fromLocalFile(kOtherFolder))) << "the shortcuts were read";
        EXPECT_FALSE(dialog->history().contains(kOtherFolder)) << "the history was read";
        EXPECT_EQ(dialog->viewMode(), QFileDialog::Detail) << "the view mode was read";
        dialog->reject();
    });
    poll.start(20);
    Click(form->saveButton);
    poll.stop();
    SetPlatformSeam(&seam);
    ASSERT_TRUE(seen) << "no save dialog opened";

    QApplication::processEvents();
    EXPECT_EQ(Contents(settingsPath), before) << "the settings were written";
    EXPECT_EQ(QDir(QDir::home().filePath(".config")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"QtProject.conf"});
}
