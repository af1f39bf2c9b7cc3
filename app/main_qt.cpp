// Program entry: the command line, one copy per user (a second start brings the running copy's
// window back), the main window, and the message loop. Exit status 0, except 2 for a command
// line it does not understand and 1 for a start that cannot open a display.
#include <fcntl.h>
#include <unistd.h>
#include <QApplication>
#include <QFontDatabase>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "app/accessible_qt.h"
#include "app/cmdline.h"
#include "app/errorreport.h"
#include "app/instance.h"
#include "app/instance_posix.h"
#include "app/language_qt.h"
#include "app/window_qt.h"
#include "core/messages.h"
#include "keyline/absent.h"
#include "keyline/hidapi_linux.h"
#include "keyline/kind_gpio.h"
#include "keyline/kind_rigctld.h"
#include "keyline/portsource_sysfs.h"
#include "keyline/targetlist.h"
#include "settings/profile_file.h"
#include "settings/settings.h"

namespace {

int gSignalPipe[2] = {-1, -1};
// The window while the message loop may run; null before and after.
brelvia::TMainWindow* gWindow = nullptr;

void OnSignal(int) {
    const char byte = 1;
    [[maybe_unused]] ssize_t n = write(gSignalPipe[1], &byte, 1);
}

// SIGTERM, SIGHUP and SIGINT end the session as a log-off does: the port closes, nothing is
// saved. The handler only wakes the GUI thread, which does the work between two events.
void WatchEndSignals(brelvia::TMainWindow& window) {
    if (pipe2(gSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    auto* notifier = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, &window);
    QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window, notifier] {
        char bytes[16];
        while (read(gSignalPipe[0], bytes, sizeof bytes) > 0) {
        }
        notifier->setEnabled(false);
        window.EndSession();
    });
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGHUP, SIGINT}) sigaction(sig, &sa, nullptr);
    // A write to a connection whose other end has gone (the display's) must fail, not kill the
    // program before it has dropped the lines.
    signal(SIGPIPE, SIG_IGN);
}

// When the display goes away (the X server ends), the toolkit and Xlib end the process with
// exit(1) from inside the message loop. Like a log-off, that drops the lines, saves nothing and
// ends with status 0: exit runs this hook first.
void EndWithTheDisplay() {
    if (gWindow == nullptr || gWindow->Ended()) return;
    gWindow->DropLines();
    _exit(0);
}

// A second start's request: the window comes back from the tray or from minimized.
void WatchShowRequests(int fd, brelvia::TMainWindow& window) {
    if (fd < 0) return;
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, &window);
    QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window, fd] {
        if (brelvia::AcceptShowRequest(fd)) window.BringBack();
    });
}

// How long a second start waits for the running copy to answer before it ends all the same.
constexpr int kShowAnswerMs = 5000;

// The layout is measured in Tahoma. Where fontconfig has no Tahoma, use the metric-compatible
// one that Debian's fonts-wine package ships, when it is installed.
void LoadTahoma() {
    if (QFontDatabase::families().contains("Tahoma")) return;
    for (const char* f : {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"})
        QFontDatabase::addApplicationFont(f);
}

// The folder of the running executable, where a portable "ptt.ini" may lie.
std::string ExeDir() {
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return ".";
    const std::string exe(path, static_cast<size_t>(n));
    return exe.substr(0, exe.find_last_of('/'));
}

// --list-ports: every keying target, one per line, as the port list names them. Reads the
// settings file for the rigctld targets and changes nothing.
int ListPorts(const std::string& program) {
    const std::string path = brelvia::SettingsPath(ExeDir());
    std::string port = brelvia::ReadSettingsValue(path, brelvia::kSettingsSection, "CommPort");
    const std::vector<std::string> rigctld = brelvia::StoredRigctldTargets(
        brelvia::ReadSettingsValue(path, brelvia::kSettingsSection, "Rigctld"), port);
    brelvia::TPortSourceSysfs ports;
    brelvia::THidApiLinux hid;
    brelvia::TNetApiAbsent net;  // listing asks nobody
    brelvia::TNoReleaseGuard guard;
    brelvia::TGpioKind gpio(hid, guard);
    brelvia::TRigctldKind rigctldKind(net, guard);
    std::vector<std::string> items, ids;
    try {
        brelvia::EnumTargets(ports, {&gpio, &rigctldKind}, rigctld, items, ids);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", program.c_str(),
                     brelvia::InLanguage(e.what(), brelvia::EnvironmentLanguage()).c_str());
        return 1;
    }
    for (const std::string& item : items) std::printf("%s\n", item.c_str());
    return brelvia::kExitDone;
}

// The options that print and end. Returns the exit status, or -1 to start the program. Qt's own
// options pass here untouched: QApplication, made later from the same argv, takes them.
int HandleCommandLine(int argc, char** argv) {
    std::string program = argc > 0 ? argv[0] : "brelvia";
    program.erase(0, program.find_last_of('/') + 1);
    const brelvia::TCommandLine cl = brelvia::ParseCommandLine({argv + (argc > 0), argv + argc});
    using TAction = brelvia::TCommandLine::TAction;
    switch (cl.action) {
        case TAction::Run:
            return -1;
        case TAction::Help:
            std::fputs(brelvia::UsageText(program, brelvia::EnvironmentLanguage()).c_str(), stdout);
            return brelvia::kExitDone;
        case TAction::Version:
            std::fputs(brelvia::VersionText().c_str(), stdout);
            return brelvia::kExitDone;
        case TAction::ListPorts:
            return ListPorts(program);
        case TAction::Error:
            break;
    }
    std::fprintf(stderr, "%s: %s\n%s", program.c_str(),
                 brelvia::InLanguage(cl.error, brelvia::EnvironmentLanguage()).c_str(),
                 brelvia::UsageText(program, brelvia::EnvironmentLanguage()).c_str());
    return brelvia::kExitUsage;
}

// A fatal failure of Qt (at start: no display can be opened, no platform plugin) is said on
// stderr and ends the program with status 1, not with an abort and a core dump.
QtMessageHandler gQtHandler = nullptr;

void OnQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtFatalMsg) return gQtHandler(type, context, message);
    std::fprintf(stderr, "brelvia: cannot start: %s\n", qUtf8Printable(message));
    std::fflush(stderr);
    _exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    if (const int status = HandleCommandLine(argc, argv); status >= 0) return status;
    gQtHandler = qInstallMessageHandler(OnQtMessage);
    // A second copy asks the running one to show its window, then ends without a word, before
    // it touches the display.
    switch (brelvia::TakeInstanceLock(brelvia::kInstanceName)) {
        case brelvia::TInstanceLock::Taken:
            break;
        case brelvia::TInstanceLock::Held:
            brelvia::AskRunningCopyToShow(brelvia::kInstanceName, kShowAnswerMs);
            return 0;
        case brelvia::TInstanceLock::NoSafePlace:
            // Without the lock a second copy could key the same transmitter.
            std::fprintf(stderr, "brelvia: %s\n",
                         brelvia::InLanguage(
                             brelvia::Fill(brelvia::msg::kNoLockFolder, {std::to_string(getuid())}),
                             brelvia::EnvironmentLanguage())
                             .c_str());
            return 1;
    }
    // Made at once, so a second start while this one is still starting waits in its queue.
    const int showRequests = brelvia::ListenForShowRequests(brelvia::kInstanceName);

    QApplication app(argc, argv);
    // The installed desktop file, so a desktop can match the window with its entry and icon.
    QGuiApplication::setDesktopFileName("org.zorbune.brelvia");
    // The window icon, compiled into a static library.
    Q_INIT_RESOURCE(resources);
    LoadTahoma();
    // The window may be hidden in the tray while an error box closes: that must not end the
    // program. Only the window's close does.
    QApplication::setQuitOnLastWindowClosed(false);
    brelvia::InstallAccessibleControls();
    brelvia::ChooseReportLanguage(app);
    const std::string exePath = QCoreApplication::applicationFilePath().toStdString();
    const QString title = QString::fromStdString(brelvia::ApplicationTitle(exePath));

    brelvia::TMainWindow window(QCoreApplication::applicationDirPath().toStdString(), title);
    WatchEndSignals(window);
    WatchShowRequests(showRequests, window);
    gWindow = &window;
    std::atexit(EndWithTheDisplay);
    window.Start();
    // The session may already have ended while a start-up error box ran its own loop; an exit
    // asked for before the main loop runs would be lost, so do not enter it then.
    if (!window.Ended()) app.exec();
    gWindow = nullptr;
    return 0;
}
