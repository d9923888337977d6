#pragma once

// A program's start on Qt, for both programs' mains.

#include "application.h"
#include "program_identity.h"
#include "texts.h"

#include <QString>

namespace tamrin {

// --version and --help answered without a display; otherwise the application, the desktop told which program this is, the title, the one window (Form),
// and the event loop until the program ends; returns the exit code.
template <typename Form>
int RunProgram(int argc, char* argv[], Program program) {
    if (const auto status = AnswerInformationOption(program, argc, argv))
        return *status;
    TApplication application(argc, argv);
    AnnounceProgram(program);
    application.SetTitle(QString::fromUtf8(kApplicationTitle));
    application.CreateForm<Form>();
    return application.Run();
}

}  // namespace tamrin
