// SPDX-License-Identifier: GPL-3.0-or-later
// The yardstick for Rollbild's start: a plain Qt window of a few lines that
// shows a black picture of the given size in a scroll area, at the screen's
// size, as Rollbild shows its picture.
//
//   rollbild_plain_window WIDTH HEIGHT

#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>

#include <cstdlib>
#include <utility>

class PictureView : public QWidget {
public:
    explicit PictureView(QImage picture) : FPicture(std::move(picture)) { resize(FPicture.size()); }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        QPainter painter(this);
        painter.setClipRect(e->rect());
        painter.drawImage(0, 0, FPicture);
    }

private:
    QImage FPicture;
};

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QImage picture(argc > 2 ? std::atoi(argv[1]) : 7668, argc > 2 ? std::atoi(argv[2]) : 3828, QImage::Format_RGB32);
    picture.fill(Qt::black);
    QScrollArea area;
    area.setWidget(new PictureView(std::move(picture)));
    area.setGeometry(application.primaryScreen()->availableGeometry());
    area.showMaximized();
    return application.exec();
}
