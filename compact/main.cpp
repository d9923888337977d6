#include "application.h"
#include "frm_main.h"

int main(int argc, char* argv[]) {
    tamrin::TApplication application(argc, argv);
    application.SetTitle(QStringLiteral("Tamrin"));
    application.CreateForm<tamrin::compact::TFrmMain>();
    return application.Run();
}
