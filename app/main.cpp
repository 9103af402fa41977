// SPDX-License-Identifier: GPL-3.0-or-later

// Rollbild: draws rolling-circle curves.

#include "MainWindow.h"
#include "SaveFile.h"
#include "ToolkitStart.h"

int main(int argc, char** argv)
{
    // Rollbild takes no command line. Qt sees the program's name alone, so
    // no argument (-reverse, -style, -platform ...) changes it.
    char fallbackName[] = "rollbild";
    char* programName[] = {argc > 0 && argv[0] ? argv[0] : fallbackName, nullptr};
    int programNameCount = 1;
    IgnoreFileSizeSignal();  // a save past ulimit -f fails with its message
    ToolkitStart toolkit(programNameCount, programName, ROLLBILD_APP_ID);
    if (!toolkit.started())
        return 1;
    MainWindow window;
    window.showCentred();
    return toolkit.endProcess(toolkit.run());
}
