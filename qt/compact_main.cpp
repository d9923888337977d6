#include "application.h"
#include "compact_form.h"
#include "program_identity.h"

int main(int argc, char* argv[]) {
    tamrin::TApplication application(argc, argv);
    tamrin::AnnounceProgram(tamrin::Program::kCompact);
    application.SetTitle(QStringLiteral("Tamrin"));
    application.CreateForm<tamrin::compact::TFrmMain>();
    return application.Run();
}
