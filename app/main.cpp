// SPDX-License-Identifier: GPL-3.0-or-later

// Rollbild: draws rolling-circle curves.

#include "Application.h"
#include "MainForm.h"
#include "SaveFile.h"

int main(int argc, char** argv)
{
    // Rollbild takes no command line. The toolkit sees the program's name
    // alone, so no argument (-reverse, -style, -platform ...) changes it.
    char fallbackName[] = "rollbild";
    char* programName[] = {argc > 0 && argv[0] ? argv[0] : fallbackName, nullptr};
    int programNameCount = 1;
    IgnoreFileSizeSignal();  // a save past ulimit -f fails with its message
    TApplication application(programNameCount, programName);  // the runtime and the toolkit
    RequireDerivedFormResource = true;
    Application->SetScaled(true);
    Application->SetDesktopId(ROLLBILD_APP_ID);
    if (!Application->Initialize())
        return 1;
    Application->CreateForm(frmMainForm);
    Application->Run();
    return Application->EndProcess(0);
}
