/*
 * Starts the demonstrator: a request for information is answered and ends the process before the
 * application object exists; otherwise its window is created and the loop entered.
 */
#include "application.h"
#include "frm_main.h"
#include "program_identity.h"

int main(int argc, char* argv[]) {
    if (const auto status =
            tamrin::AnswerInformationOption(tamrin::Program::kDemonstrator, argc, argv))
        return *status;
    tamrin::TApplication application(argc, argv);
    tamrin::AnnounceProgram(tamrin::Program::kDemonstrator);
    application.SetTitle(QStringLiteral("Tamrin"));
    application.CreateForm<tamrin::demonstrator::TFrmMain>();
    return application.Run();
}
