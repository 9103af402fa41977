// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The picture's view: the image control that shows a picture, and the
// scroll box that scrolls over it.

#include <memory>
#include <string>

#include "Controls.h"
#include "Graphics.h"

class QObject;
class QScrollArea;
class QScrollBar;
class TScrollBox;

class TImage : public TControl {
public:
    explicit TImage(TComponent* owner);
    ~TImage() override;
    const char* ClassName() const override { return "TImage"; }
    TPicture& Picture() { return *FPicture; }
    // Stretched: the whole picture scaled to the control, each axis apart;
    // otherwise one picture pixel per device pixel from the top-left.
    bool Stretch() const { return FStretch; }
    void SetStretch(bool s);
    void SetVisible(bool v) override;
    bool TakesFocus() const override { return false; }
    void SetProperty(const std::string& name, const std::string& value) override;
    // Repaints what the picture changed since the last repaint.
    void FlushPicture();

private:
    std::unique_ptr<TPicture> FPicture;
    bool FStretch = false;
    std::unique_ptr<QObject> FRefreshTimer;
};

class TControlScrollBar {
public:
    TControlScrollBar(TScrollBox& box, bool horizontal) : FBox(box), FHorizontal(horizontal) {}
    int Position() const;
    // Kept within 0 ... content size - visible extent.
    void SetPosition(int p);
    // How far a page step scrolls. The layout gives a first value; once the
    // box is laid out it is the visible extent, as on the desktop's own
    // scroll boxes.
    int Page() const;
    void SetPage(int p);

private:
    QScrollBar* Bar() const;
    TScrollBox& FBox;
    bool FHorizontal;
};

class TScrollBox : public TWinControl {
public:
    explicit TScrollBox(TComponent* owner);
    const char* ClassName() const override { return "TScrollBox"; }
    TControlScrollBar& HorzScrollBar() { return FHorz; }
    TControlScrollBar& VertScrollBar() { return FVert; }
    // The area inside the frame, whether or not scroll bars show, so that
    // every drawing of the same curve lands on the same pixels.
    int ClientWidth() const override;
    int ClientHeight() const override;
    void InsertControl(TControl* c) override;
    // An image aligned to the client covers the larger of the visible area
    // and its picture, and the scroll range follows.
    void AlignControls() override;
    void SetProperty(const std::string& name, const std::string& value) override;

private:
    friend class TControlScrollBar;
    QScrollArea* Area() const;
    int FrameWidth() const;
    TControlScrollBar FHorz{*this, true};
    TControlScrollBar FVert{*this, false};
    TControl* FContent = nullptr;
};
