#include "application.h"

#include "display.h"
#include "fonts.h"

#include <QMessageBox>

#include <cassert>
#include <stdexcept>

namespace tamrin {

namespace {

TApplication* theApplication = nullptr;

}  // namespace

TApplication::TApplication(int& argc, char** argv) : qt_(OpenApplicationOnDisplay(argc, argv)) {
    assert(!theApplication);
    theApplication = this;
    InstallFontSubstitutes();
}

TApplication::~TApplication() {
    forms_.clear();
    theApplication = nullptr;
}

TApplication& Application() {
    assert(theApplication);
    return *theApplication;
}

int TApplication::Run() {
    if (Terminated())
        return 0;
    if (!forms_.empty())
        forms_.front()->ShowMaximized();
    looping_ = true;
    const int status = QApplication::exec();
    looping_ = false;
    return status;
}

void TApplication::ProcessMessages() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TApplication::ClearTerminatedForTesting() {
    assert(!looping_ && nesting_.Depth() == 0);
    nesting_ = HandlerNesting<TApplication>(*this);
}

void TApplication::EndProgram() {
    // Only once control is back in the message loop: told to exit, Qt ends every event loop and
    // returns at once from any started later, so a handler's error box would never be shown.
    if (looping_)
        QCoreApplication::exit(0);
}

void TApplication::ShowError(const char* text) {
    if (OnException) {
        OnException(std::runtime_error(text));
        return;
    }
    QWidget* owner = forms_.empty() ? nullptr : forms_.front().get();
    QMessageBox box(QMessageBox::Critical, title_, QString::fromUtf8(text), QMessageBox::Ok, owner);
    // The errors' texts are English, whatever the window speaks.
    box.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    box.exec();
}

}  // namespace tamrin
