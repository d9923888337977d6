#include "application.h"

#include "fonts.h"

#include <QMessageBox>

#include <cassert>

namespace tamrin {

namespace {

TApplication* theApplication = nullptr;

}  // namespace

TApplication::TApplication(int& argc, char** argv) : qt_(argc, argv) {
    assert(!theApplication);
    theApplication = this;
    InstallFontSubstitutes();
}

TApplication::~TApplication() {
    // The forms go while theApplication is still set, because their callbacks reach it through
    // Application(); as plain members they would outlast the pointer.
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
    return QApplication::exec();
}

void TApplication::ProcessMessages() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TApplication::Terminate() {
    terminated_ = true;
    // Ends the message loop once control returns to it; a processEvents() call in progress,
    // the one a run hands its messages to, is not a loop and goes on.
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
    box.exec();
}

}  // namespace tamrin
