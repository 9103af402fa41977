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

#include <cstring>
#include <iostream>
#include <utility>

namespace {
TPlatformSeam* gSeam = nullptr;
}  // namespace

TPlatformSeam* SetPlatformSeam(TPlatformSeam* seam) { return std::exchange(gSeam, seam); }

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

namespace {

const QString kBmpType = QStringLiteral("image/bmp");
const QString kImageType = QStringLiteral("application/x-qt-image");  // the platform's standard image

// The picture as BMP bytes; raises EClipboardError with the encoder's reason
// when it cannot be encoded.
QByteArray EncodedBmp(const QImage& image)
{
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "bmp");
    if (!writer.write(image))
        throw EClipboardError("Cannot encode the picture: " + writer.errorString().toStdString());
    return bmp;
}

// The clipboard's picture: a copy of the pixels of its own, offered as
// "image/bmp" and as the platform's standard image. The BMP bytes are
// encoded only when a program asks for them, on the user-interface thread
// where the toolkit hands over the request, and are not kept: a copy waits
// for no paste, and holds one picture's worth of memory.
class PictureMimeData : public QMimeData {
public:
    explicit PictureMimeData(QImage image) : m_image(std::move(image)) {}
    QStringList formats() const override { return {kBmpType, kImageType}; }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType) const override
    {
        if (mimeType == kImageType)
            return m_image;
        if (mimeType == kBmpType) {
            try {
                return EncodedBmp(m_image);
            } catch (const std::exception&) {
                // The request comes from another program through the
                // toolkit, where no error may go; that paste gets nothing.
                return QByteArray();
            }
        }
        return QVariant();
    }

private:
    QImage m_image;
};

}  // namespace

void TPlatformSeam::PutBitmapOnClipboard(const TBitmap& bitmap)
{
    const int width = bitmap.Width(), height = bitmap.Height();
    if (width <= 0 || height <= 0)
        EncodedBmp(QImage());  // raises with the encoder's reason, as for any picture it cannot encode
    // The pixels as they are: later drawings write into pixels of their own.
    auto* data = new PictureMimeData(qtbridge::ImageSharingPixels(bitmap.SharedPixels(), width, height));
    QGuiApplication::clipboard()->setMimeData(data);
}
