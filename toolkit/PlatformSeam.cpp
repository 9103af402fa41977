// SPDX-License-Identifier: GPL-3.0-or-later

#include "PlatformSeam.h"
#include "Graphics.h"
#include "QtBridge.h"
#include "Runtime.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFileDialog>
#include <QImageWriter>
#include <QMessageBox>
#include <QMimeData>

#include <iostream>

namespace {
TPlatformSeam* gSeam = nullptr;
}  // namespace

void SetPlatformSeam(TPlatformSeam* seam) { gSeam = seam; }

TPlatformSeam& PlatformSeam()
{
    static TPlatformSeam desktop;
    return gSeam ? *gSeam : desktop;
}

bool TPlatformSeam::ExecuteSaveDialog(TSaveDialogRequest& request)
{
    QFileDialog box(QApplication::activeWindow());
    box.setAcceptMode(QFileDialog::AcceptSave);
    // The toolkit's own dialog on every desktop: a desktop's native one
    // speaks the desktop's language and keeps its own history.
    box.setOption(QFileDialog::DontUseNativeDialog);
    box.setOption(QFileDialog::DontConfirmOverwrite, !request.OverwritePrompt);
    box.setNameFilters(QString::fromStdString(request.Filters).split('\n'));
    QString ext = QString::fromStdString(request.DefaultExt);
    if (ext.startsWith('.'))
        ext.remove(0, 1);
    box.setDefaultSuffix(ext);
    if (!request.FileName.empty())
        box.selectFile(QString::fromStdString(request.FileName));
    if (box.exec() != QDialog::Accepted || box.selectedFiles().isEmpty())
        return false;
    request.FileName = box.selectedFiles().first().toStdString();
    return true;
}

void TPlatformSeam::ShowMessage(const std::string& text)
{
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), QString::fromStdString(text),
                    QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

void TPlatformSeam::ReportException(const std::string& className, const std::string& message)
{
    std::cerr << className << ": " << message << std::endl;
    QMessageBox box(QMessageBox::Critical, QApplication::applicationName(), QString::fromStdString(message),
                    QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

void TPlatformSeam::PutBitmapOnClipboard(const TBitmap& bitmap)
{
    const QImage image = qtbridge::ImageOfPixels(bitmap.Bits(), bitmap.Width(), bitmap.Height()).copy();
    QByteArray bmp;
    {
        QBuffer buffer(&bmp);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "bmp");
        if (!writer.write(image))
            throw EClipboardError("Cannot encode the picture: " + writer.errorString().toStdString());
    }
    auto* data = new QMimeData;
    data->setData("image/bmp", bmp);
    data->setImageData(image);  // the platform's standard image type
    QGuiApplication::clipboard()->setMimeData(data);
}
