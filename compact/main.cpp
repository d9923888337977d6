/*
 * Starts the compact program: a command line that asks for information is answered before any
 * window exists, otherwise the window runs until the application's loop returns.
 */
#include "application.h"
#include "frm_main.h"
#include "program_identity.h"

int main(int argc, char* argv[]) {
    if (const auto status = tamrin::AnswerInformationOption(tamrin::Program::kCompact, argc, argv))
        return *status;
    tamrin::TApplication application(argc, argv);
    tamrin::AnnounceProgram(tamrin::Program::kCompact);
    application.SetTitle(QStringLiteral("Tamrin"));
    application.CreateForm<tamrin::compact::TFrmMain>();
    return application.Run();
}
