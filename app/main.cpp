// Rollbild: draws rolling-circle curves.

#include "Application.h"
#include "MainForm.h"

int main(int argc, char** argv)
{
    TApplication application(argc, argv);  // the runtime and the toolkit
    RequireDerivedFormResource = true;
    Application->SetScaled(true);
    if (!Application->Initialize())
        return 1;
    Application->CreateForm(frmMainForm);
    Application->Run();
    return 0;
}
