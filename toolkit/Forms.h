#pragma once
// The application object, the screen cursor, the clipboard, the save-picture
// dialog and the plain message box. Everything modal or outside the program
// goes through one seam, TPlatformSeam, that a test can replace.

#include <memory>
#include <string>

#include "Controls.h"

class TSavePictureDialog;

// The outside world: modal dialogs, message boxes, the error report and the
// clipboard. The default talks to the desktop; tests answer it themselves.
class TPlatformSeam {
public:
    virtual ~TPlatformSeam() = default;
    // Runs the dialog modally; true when a file name was chosen (then in
    // dialog.FileName()).
    virtual bool ExecuteSaveDialog(TSavePictureDialog& dialog);
    virtual void ShowMessage(const std::string& text);
    // The standard error report for an error no handler caught.
    virtual void ReportException(const std::string& className, const std::string& message);
    // Replaces the clipboard's content by the bitmap.
    virtual void PutBitmapOnClipboard(const TBitmap& bitmap);
};

// Installs a seam (nullptr restores the desktop one); the application does
// not own it.
void SetPlatformSeam(TPlatformSeam* seam);
TPlatformSeam& PlatformSeam();

// Every window is built from the stored layout of its own class.
extern bool RequireDerivedFormResource;

class TApplication : public TComponent {
public:
    TApplication(int& argc, char** argv);
    ~TApplication() override;
    const char* ClassName() const override { return "TApplication"; }

    bool Scaled() const { return FScaled; }
    void SetScaled(bool s) { FScaled = s; }
    // Starts the widget toolkit. Returns false (after saying why on standard
    // error) when no display can be reached.
    bool Initialize();
    bool Initialized() const;

    // Creates a window of class T from its stored layout, hidden; the first
    // one becomes the main window.
    template <class T>
    void CreateForm(T*& reference)
    {
        auto* form = new T(this);
        reference = form;
        RegisterForm(form);
        form->LoadFromResource(T::StoredClassName());
    }
    TForm* MainForm() const { return FMainForm; }
    // For tests that build and free windows themselves.
    void SetMainForm(TForm* form);

    // Shows the main window and runs the event loop until it closes.
    void Run();
    // Shows the main window as Run does, without running the loop.
    void ShowMainForm(bool maximised = true);
    // Handles all pending events, then returns.
    void ProcessMessages();
    bool Terminated() const { return FTerminated; }
    void Terminate();
    // For tests that build several windows in one process.
    void ResetTerminated() { FTerminated = false; }
    void HandleException(const std::exception& e);

private:
    void RegisterForm(TForm* form);
    int& FArgc;
    char** FArgv;
    bool FScaled = false;
    bool FTerminated = false;
    TForm* FMainForm = nullptr;
    std::unique_ptr<QObject> FApp;
};

extern TApplication* Application;

enum TCursor : int { crDefault = 0, crHourGlass = -11 };

class TScreen {
public:
    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor c);

private:
    TCursor FCursor = crDefault;
};

TScreen* Screen();

class TClipboard {
public:
    // Replaces the content by the picture, as a bitmap image.
    void Assign(TPicture& picture);
};

TClipboard* Clipboard();

class TSavePictureDialog : public TComponent {
public:
    explicit TSavePictureDialog(TComponent* owner) : TComponent(owner) {}
    const char* ClassName() const override { return "TSavePictureDialog"; }
    bool Execute();
    const std::string& FileName() const { return FFileName; }
    void SetFileName(const std::string& f) { FFileName = f; }
    const std::string& DefaultExt() const { return FDefaultExt; }
    const std::string& Filter() const { return FFilter; }
    // The filter in the widget toolkit's own form, one entry a line:
    // "Description (*.a *.b)".
    std::string ToolkitFilter() const;
    bool OverwritePrompt() const { return false; }
    void SetProperty(const std::string& name, const std::string& value) override;

private:
    std::string FFileName;
    std::string FDefaultExt;
    std::string FFilter;
};

// The plain message box: the text and an OK button.
void ShowMessage(const std::string& text);
