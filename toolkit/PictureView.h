// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The picture in its scroll box. It owns the picture's bitmap and shows it
// either 1:1, one picture pixel per device pixel from the top-left, the
// picture widget covering the larger of the visible area and the picture
// and the scroll range following; or fitted, the whole picture scaled into
// a widget as large as the scroll box itself, each axis by its own factor.
// Sizes and scroll positions are in device pixels, as the picture's are.

#include <QScrollArea>

#include <memory>

#include "Graphics.h"

class QTimer;

class PictureView : public QScrollArea {
    Q_OBJECT

public:
    explicit PictureView(QWidget* parent = nullptr);
    ~PictureView() override;

    TBitmap& bitmap() { return *m_bitmap; }
    QWidget* pictureWidget() const { return widget(); }

    // The area inside the frame, whether or not scroll bars show, so that
    // every drawing of the same curve lands on the same pixels.
    int clientWidth() const;
    int clientHeight() const;
    // The scroll box's outer size.
    int outerWidth() const;
    int outerHeight() const;

    bool isFitted() const { return m_fitted; }
    // The whole picture scaled into a widget of the scroll box's outer size,
    // taken now; later changes of the box's size do not refit it.
    void showFitted();
    // Back to one picture pixel per device pixel.
    void showActualSize();

    // Kept within 0 ... content size - visible extent.
    int horizontalPosition() const;
    int verticalPosition() const;
    void setHorizontalPosition(int position);
    void setVerticalPosition(int position);

    // Hidden while a fast drawing counts its steps; shown again, it shows
    // what was drawn meanwhile.
    void setPictureVisible(bool visible);
    bool isPictureVisible() const;
    // Repaints what the picture changed since the last repaint.
    void flushPicture();

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    double scale() const;
    // The picture widget's size and the scroll range for the present sizes.
    void realign();

    std::unique_ptr<TBitmap> m_bitmap;
    bool m_fitted = false;
    QTimer* m_refreshTimer = nullptr;
    QTimer* m_realignTimer = nullptr;
};
