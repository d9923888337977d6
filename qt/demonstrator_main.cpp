#include "application.h"
#include "demonstrator_form.h"
#include "program_identity.h"

int main(int argc, char* argv[]) {
    tamrin::TApplication application(argc, argv);
    tamrin::AnnounceProgram(tamrin::Program::kDemonstrator);
    application.SetTitle(QStringLiteral("Tamrin"));
    application.CreateForm<tamrin::demonstrator::TFrmMain>();
    return application.Run();
}
