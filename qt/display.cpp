#include "display.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace tamrin {

namespace {

struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
};

// Qt's message handler is a plain function, so what it needs lives here while the display is
// being opened, and only then.
struct Opening {
    std::string program;
    std::vector<HeldMessage> held;
};
Opening* opening = nullptr;

bool IsEmpty(const char* variable) {
    return qEnvironmentVariableIsEmpty(variable);
}

// Why the platform could not start: the platform plugin's own complaint ("could not connect to
// display :1") says it best; with no display named at all, that is the reason.
QString Reason(const QString& fatal) {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if ((platform.isEmpty() || platform.startsWith("xcb")) && IsEmpty("DISPLAY") &&
        IsEmpty("WAYLAND_DISPLAY"))
        return QStringLiteral("DISPLAY is not set");
    for (const HeldMessage& message : opening->held) {
        if (message.type != QtDebugMsg && message.type != QtInfoMsg &&
            message.category.startsWith("qt.qpa."))
            return message.text.trimmed();
    }
    return fatal.section(u'\n', 0, 0).trimmed();
}

void HoldMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type != QtFatalMsg) {
        opening->held.push_back({type, QByteArray(context.category), text});
        return;
    }
    // A fatal message while QApplication starts up is the platform failing: no display.
    const QByteArray line = QStringLiteral("%1: cannot open a display: %2\n")
                                .arg(QString::fromStdString(opening->program), Reason(text))
                                .toLocal8Bit();
    std::fputs(line.constData(), stderr);
    std::fflush(stderr);
    std::_Exit(EXIT_FAILURE);
}

std::string ProgramName(int argc, char** argv) {
    if (argc < 1 || !argv[0] || !*argv[0])
        return "Tamrin";
    const std::string path = argv[0];
    return path.substr(path.find_last_of('/') + 1);
}

}  // namespace

std::unique_ptr<QApplication> OpenApplicationOnDisplay(int& argc, char** argv) {
    Opening current{ProgramName(argc, argv), {}};
    opening = &current;
    const QtMessageHandler previous = qInstallMessageHandler(HoldMessage);
    auto application = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(previous);
    opening = nullptr;

    for (const HeldMessage& message : current.held) {
        const char* category = message.category.isNull() ? nullptr : message.category.constData();
        const QMessageLogContext context(nullptr, 0, nullptr, category);
        qt_message_output(message.type, context, message.text);
    }
    return application;
}

}  // namespace tamrin
