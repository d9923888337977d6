#include "application.h"

#include "display.h"
#include "fonts.h"

#include <QMessageBox>

#include <cassert>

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
    if (terminated_)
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

void TApplication::Terminate() {
    terminated_ = true;
    EndLoopIfTerminated();
}

void TApplication::ClearTerminatedForTesting() {
    assert(!looping_ && handlerDepth_ == 0);
    terminated_ = false;
}

TApplication::HandlerScope::HandlerScope() {
    ++Application().handlerDepth_;
}

TApplication::HandlerScope::~HandlerScope() {
    --Application().handlerDepth_;
    Application().EndLoopIfTerminated();
}

void TApplication::EndLoopIfTerminated() {
    // Only once control is back in the message loop: told to exit, Qt ends every event loop and
    // returns at once from any started later, so a handler's error box would never be shown.
    if (terminated_ && looping_ && handlerDepth_ == 0)
        QCoreApplication::exit(0);
}

void TApplication::HandleException(const std::exception& error) {
    if (OnException)
        OnException(error);
    else
        ShowException(error);
}

void TApplication::ShowException(const std::exception& error) {
    QWidget* owner = forms_.empty() ? nullptr : forms_.front().get();
    QMessageBox box(QMessageBox::Critical, title_, QString::fromUtf8(error.what()), QMessageBox::Ok,
                    owner);
    // The errors' texts are English, whatever the window speaks.
    box.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    box.exec();
}

}  // namespace tamrin
