// A stand-in for the desktop's GlobalShortcuts portal, for the end-to-end tests, on a private
// session bus. Without arguments it is the portal itself (org.freedesktop.portal.Desktop: each
// method answers with a Request object's Response signal, as the front end does); with
// `--backend NAME` it is a portal backend (org.freedesktop.impl.portal.GlobalShortcuts under
// NAME, answering in the reply) behind the real front end, xdg-desktop-portal.
// The desktop "assigns" each shortcut its preferred trigger, or none after "no-keys". Answers one
// command per line on stdin with one line on stdout:
//   bound         the last bound shortcut as "id|description|preferred trigger", or "-"
//   binds         how many times shortcuts were bound
//   sessions      how many sessions are open
//   press         Activated for the last bound shortcut of the newest open session; "ok"
//   release       Deactivated for it; "ok"
//   press-at-once Activated and Deactivated at one timestamp, as kglobalaccel sends on X11
//                 however long the key is held; "ok"
//   change T      ShortcutsChanged: the desktop's operator gave it the trigger T (none for
//                 an empty T); "ok"
//   no-keys       shortcuts bound from now on get no key (as where another program holds
//                 it); "ok"
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QDateTime>
#include <QSocketNotifier>
#include <QStringList>
#include <QTimer>
#include <cstdio>
#include <iostream>
#include <string>

namespace {

constexpr const char* kPath = "/org/freedesktop/portal/desktop";

struct TShortcut {
    QString id;
    QVariantMap options;
};

QDBusArgument& operator<<(QDBusArgument& arg, const TShortcut& s) {
    arg.beginStructure();
    arg << s.id << s.options;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, TShortcut& s) {
    arg.beginStructure();
    arg >> s.id >> s.options;
    arg.endStructure();
    return arg;
}

}  // namespace

Q_DECLARE_METATYPE(TShortcut)

namespace {

using TShortcuts = QList<TShortcut>;

class TPortal : public QDBusVirtualObject {
public:
    TPortal(QDBusConnection bus, bool backend)
        : FBus(std::move(bus)),
          FBackend(backend),
          FInterface(backend ? "org.freedesktop.impl.portal.GlobalShortcuts"
                             : "org.freedesktop.portal.GlobalShortcuts") {}

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& m, const QDBusConnection&) override {
        const QString member = m.member();
        const QList<QVariant> args = m.arguments();
        if (m.interface() == "org.freedesktop.DBus.Properties" && member == "Get") {
            if (args.value(0).toString() != FInterface)
                return Reply(m.createErrorReply(QDBusError::UnknownInterface, "no such interface"));
            return Reply(m.createReply(QVariant::fromValue(QDBusVariant(1u))));
        }
        if (member == "Close" && m.interface().endsWith("portal.Session")) {
            FSessions.removeAll(m.path());
            return Reply(m.createReply());
        }
        if (m.interface() != FInterface) return false;
        if (member == "CreateSession") return CreateSession(m, args);
        if (member == "BindShortcuts") return BindShortcuts(m, args);
        if (member == "ListShortcuts") return Answer(m, args, {{"shortcuts", Assigned()}});
        return false;
    }

    QString Bound() const {
        if (FBound.isEmpty()) return "-";
        const TShortcut& s = FBound.last();
        return s.id + "|" + s.options.value("description").toString() + "|" +
               s.options.value("preferred_trigger").toString();
    }
    int Binds() const { return FBinds; }
    int Sessions() const { return static_cast<int>(FSessions.size()); }

    void Emit(const char* name, const QVariantList& extra) {
        if (FSessions.isEmpty() || FBound.isEmpty()) return;
        QDBusMessage signal = QDBusMessage::createSignal(kPath, FInterface, name);
        QVariantList args{QVariant::fromValue(QDBusObjectPath(FSessions.last()))};
        args += extra;
        signal.setArguments(args);
        FBus.send(signal);
    }
    void Press(bool down, qint64 at = QDateTime::currentMSecsSinceEpoch()) {
        if (FBound.isEmpty()) return;
        Emit(down ? "Activated" : "Deactivated",
             {FBound.last().id, QVariant::fromValue<qulonglong>(static_cast<qulonglong>(at)),
              QVariantMap{}});
    }
    void NoKeys() { FNoKeys = true; }
    void PressAtOnce() {
        const qint64 at = QDateTime::currentMSecsSinceEpoch();
        Press(true, at);
        Press(false, at);
    }
    void Change(const QString& trigger) {
        if (FBound.isEmpty()) return;
        FBound.last().options["preferred_trigger"] = trigger;
        Emit("ShortcutsChanged", {QVariant::fromValue(Assigned())});
    }

private:
    bool Reply(const QDBusMessage& reply) {
        FBus.send(reply);
        return true;
    }

    // The front end answers with the Request object's path at once and the results later in
    // its Response signal, sent to the caller; a backend answers in the reply.
    bool Answer(const QDBusMessage& m, const QList<QVariant>& args, const QVariantMap& results) {
        if (FBackend) return Reply(m.createReply(QVariantList{0u, results}));
        const QString sender = QString(m.service()).mid(1).replace('.', '_');
        const QVariantMap options = qdbus_cast<QVariantMap>(args.last());
        const QString request = QString("%1/request/%2/%3")
                                    .arg(kPath, sender, options.value("handle_token").toString());
        Reply(m.createReply(QVariant::fromValue(QDBusObjectPath(request))));
        QDBusMessage response = QDBusMessage::createTargetedSignal(
            m.service(), request, "org.freedesktop.portal.Request", "Response");
        response.setArguments({0u, results});
        FBus.send(response);
        return true;
    }

    bool CreateSession(const QDBusMessage& m, const QList<QVariant>& args) {
        QString session;
        if (FBackend) {
            session = args.value(1).value<QDBusObjectPath>().path();
        } else {
            const QString sender = QString(m.service()).mid(1).replace('.', '_');
            const QVariantMap options = qdbus_cast<QVariantMap>(args.value(0));
            session = QString("%1/session/%2/%3")
                          .arg(kPath, sender, options.value("session_handle_token").toString());
        }
        FSessions << session;
        return Answer(m, args, FBackend ? QVariantMap{} : QVariantMap{{"session_handle", session}});
    }

    bool BindShortcuts(const QDBusMessage& m, const QList<QVariant>& args) {
        const int at = FBackend ? 2 : 1;
        const QDBusArgument list = args.value(at).value<QDBusArgument>();
        TShortcuts shortcuts;
        list >> shortcuts;
        ++FBinds;
        if (FNoKeys)
            for (TShortcut& s : shortcuts) s.options.remove("preferred_trigger");
        FBound = shortcuts;
        return Answer(m, args, {{"shortcuts", Assigned()}});
    }

    // The shortcuts as the desktop reports them: each with the trigger it was given.
    QVariant Assigned() const {
        TShortcuts out;
        for (const TShortcut& s : FBound) {
            const QString trigger = s.options.value("preferred_trigger").toString();
            out << TShortcut{s.id,
                             {{"description", s.options.value("description")},
                              {"trigger_description", trigger}}};
        }
        return QVariant::fromValue(out);
    }

    QDBusConnection FBus;
    bool FBackend;
    QString FInterface;
    QStringList FSessions;
    TShortcuts FBound;
    int FBinds = 0;
    bool FNoKeys = false;
};

QString Answer(TPortal& portal, const QString& line) {
    if (line == "bound") return portal.Bound();
    if (line == "binds") return QString::number(portal.Binds());
    if (line == "sessions") return QString::number(portal.Sessions());
    if (line == "press" || line == "release") {
        portal.Press(line == "press");
        return "ok";
    }
    if (line == "no-keys") {
        portal.NoKeys();
        return "ok";
    }
    if (line == "press-at-once") {
        portal.PressAtOnce();
        return "ok";
    }
    if (line.startsWith("change ")) {
        portal.Change(line.mid(7));
        return "ok";
    }
    return "unknown command";
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    qDBusRegisterMetaType<TShortcut>();
    qDBusRegisterMetaType<TShortcuts>();
    const QStringList args = app.arguments();
    const bool backend = args.size() >= 3 && args[1] == "--backend";
    const QString name = backend ? args[2] : "org.freedesktop.portal.Desktop";
    QDBusConnection bus = QDBusConnection::sessionBus();
    TPortal portal(bus, backend);
    if (!bus.isConnected() ||
        !bus.registerVirtualObject(kPath, &portal, QDBusConnection::SubPath) ||
        !bus.registerService(name)) {
        std::fprintf(stderr, "portal_standin: cannot take the name %s\n", qUtf8Printable(name));
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        std::string line;
        if (!std::getline(std::cin, line)) return QCoreApplication::exit(0);
        std::printf("%s\n", qUtf8Printable(Answer(portal, QString::fromStdString(line))));
        std::fflush(stdout);
    });
    return app.exec();
}
