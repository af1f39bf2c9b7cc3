// A StatusNotifierItem host for the end-to-end tests, on a private session bus: it registers
// org.kde.StatusNotifierWatcher (with a host present), takes the item the program registers,
// keeps the desktop notifications sent to org.freedesktop.Notifications (where a tray icon's
// messages go; with --no-notifications it leaves that name free), and answers one command per line
// on stdin with one line on stdout:
//   item          the item's bus name, or "-" while none has registered
//   tooltip       the title of the item's tooltip
//   colour        "blue" or "red" as the item's picture clearly shows, else "none"
//   status        the item's Status, then its attention picture: "Active -" while it has none
//   menu          the labels of the item's menu, separated by "|"
//   activate      calls Activate (a host's left click); "ok"
//   activate2     calls Activate twice at once (a host's double click: two clicks); "ok"
//   context       calls ContextMenu; "ok"
//   click N       sends "clicked" to the menu's item N (from 0); "ok"
//   submenu N     the visible labels of the submenu of the menu's item N, separated by "|",
//                 each checked one followed by "*"
//   click N M     sends "clicked" to the visible item M of that submenu; "ok"
//   notes         the notifications so far, each as "summary: body", separated by "|"
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QSocketNotifier>
#include <QStringList>
#include <cstdio>
#include <iostream>
#include <string>

namespace {

constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
constexpr const char* kMenuInterface = "com.canonical.dbusmenu";

class TWatcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ Items)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ HostThere)
    Q_PROPERTY(int ProtocolVersion READ Version)
public:
    QStringList Items() const { return FService.isEmpty() ? QStringList{} : QStringList{FService}; }
    bool HostThere() const { return true; }
    int Version() const { return 0; }
    QString Service() const { return FService; }
    QString Path() const { return FPath; }

public slots:
    void RegisterStatusNotifierItem(const QString& serviceOrPath, const QDBusMessage& msg) {
        // An item names either its bus name (its object is then /StatusNotifierItem) or its path.
        const bool isPath = serviceOrPath.startsWith('/');
        FService = isPath ? msg.service() : serviceOrPath;
        FPath = isPath ? serviceOrPath : QStringLiteral("/StatusNotifierItem");
        emit StatusNotifierItemRegistered(FService);
    }
    void RegisterStatusNotifierHost(const QString&) {}

signals:
    void StatusNotifierItemRegistered(const QString& service);
    void StatusNotifierItemUnregistered(const QString& service);
    void StatusNotifierHostRegistered();

private:
    QString FService;
    QString FPath;
};

// The desktop's notification service, as far as the program uses it: every notification is
// kept, in order.
class TNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    QStringList notes;

public slots:
    uint Notify(const QString&, uint, const QString&, const QString& summary, const QString& body,
                const QStringList&, const QVariantMap&, int) {
        notes << summary + ": " + body;
        return static_cast<uint>(notes.size());
    }
    QStringList GetCapabilities() { return {"body"}; }
    QString GetServerInformation(QString& vendor, QString& version, QString& protocolVersion) {
        vendor = "brelvia-tests";
        version = "1";
        protocolVersion = "1.2";
        return "sni_host";
    }
    void CloseNotification(uint) {}

signals:
    void NotificationClosed(uint id, uint reason);
    void ActionInvoked(uint id, const QString& action);
};

QVariant GetProperty(const TWatcher& w, const char* name) {
    QDBusMessage call = QDBusMessage::createMethodCall(w.Service(), w.Path(),
                                                       "org.freedesktop.DBus.Properties", "Get");
    call << QString(kItemInterface) << QString(name);
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    return reply.arguments()[0].value<QDBusVariant>().variant();
}

QString ToolTipTitle(const TWatcher& w) {
    const QVariant v = GetProperty(w, "ToolTip");
    if (!v.canConvert<QDBusArgument>()) return "-";
    const QDBusArgument arg = v.value<QDBusArgument>();
    QString iconName, title, text;
    arg.beginStructure();
    arg >> iconName;
    arg.beginArray();
    while (!arg.atEnd()) {
        int width, height;
        QByteArray data;
        arg.beginStructure();
        arg >> width >> height >> data;
        arg.endStructure();
    }
    arg.endArray();
    arg >> title >> text;
    arg.endStructure();
    return title;
}

// Blue or red as in the XEmbed tray's check: clearly one of them and none of the other.
QString Colour(const TWatcher& w) {
    const QVariant v = GetProperty(w, "IconPixmap");
    if (!v.canConvert<QDBusArgument>()) return "none";
    const QDBusArgument arg = v.value<QDBusArgument>();
    int blue = 0, red = 0;
    arg.beginArray();
    while (!arg.atEnd()) {
        int width, height;
        QByteArray data;  // ARGB32 in network byte order
        arg.beginStructure();
        arg >> width >> height >> data;
        arg.endStructure();
        for (int i = 0; i + 3 < data.size(); i += 4) {
            const int a = uchar(data[i]), r = uchar(data[i + 1]), g = uchar(data[i + 2]),
                      b = uchar(data[i + 3]);
            if (a < 128) continue;
            if (b >= 150 && b - r >= 60)
                ++blue;
            else if (r >= 150 && r - b >= 60 && r - g >= 60)
                ++red;
        }
    }
    arg.endArray();
    if (blue >= 8 && red == 0) return "blue";
    if (red >= 8 && blue == 0) return "red";
    return "none";
}

// A host shows the attention picture instead of the icon while the item needs attention.
QString Status(const TWatcher& w) {
    const QString name = GetProperty(w, "AttentionIconName").toString();
    bool pixmap = false;
    const QVariant v = GetProperty(w, "AttentionIconPixmap");
    if (v.canConvert<QDBusArgument>()) {
        const QDBusArgument arg = v.value<QDBusArgument>();
        arg.beginArray();
        pixmap = !arg.atEnd();
    }
    const QString picture = !name.isEmpty() ? name : pixmap ? "pixmap" : "-";
    return GetProperty(w, "Status").toString() + " " + picture;
}

QString MenuPath(const TWatcher& w) {
    return GetProperty(w, "Menu").value<QDBusObjectPath>().path();
}

// The top level of the menu: (id, label) of each child of the root.
QList<QPair<int, QString>> MenuItems(const TWatcher& w) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(w.Service(), MenuPath(w), kMenuInterface, "GetLayout");
    call << 0 << 1 << QStringList{};
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call);
    QList<QPair<int, QString>> out;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() < 2) return out;
    const QDBusArgument layout = reply.arguments()[1].value<QDBusArgument>();
    int id;
    QVariantMap props;
    layout.beginStructure();
    layout >> id >> props;
    layout.beginArray();
    while (!layout.atEnd()) {
        QDBusVariant child;
        layout >> child;
        const QDBusArgument c = child.variant().value<QDBusArgument>();
        int childId;
        QVariantMap childProps;
        c.beginStructure();
        c >> childId >> childProps;
        out.append({childId, childProps.value("label").toString()});
    }
    return out;
}

struct TSubItem {
    int id;
    QString label;
    bool checked;
};

// The visible children of item `id`.
QList<TSubItem> SubmenuItems(const TWatcher& w, int id) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(w.Service(), MenuPath(w), kMenuInterface, "GetLayout");
    call << id << 1 << QStringList{};
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call);
    QList<TSubItem> out;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() < 2) return out;
    const QDBusArgument layout = reply.arguments()[1].value<QDBusArgument>();
    int parent;
    QVariantMap props;
    layout.beginStructure();
    layout >> parent >> props;
    layout.beginArray();
    while (!layout.atEnd()) {
        QDBusVariant child;
        layout >> child;
        const QDBusArgument c = child.variant().value<QDBusArgument>();
        int childId;
        QVariantMap childProps;
        c.beginStructure();
        c >> childId >> childProps;
        if (childProps.value("visible", true).toBool())
            out.append({childId, childProps.value("label").toString(),
                        childProps.value("toggle-state", 0).toInt() == 1});
    }
    return out;
}

bool CallItem(const TWatcher& w, const char* method) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(w.Service(), w.Path(), kItemInterface, method);
    call << 0 << 0;
    return QDBusConnection::sessionBus().call(call).type() == QDBusMessage::ReplyMessage;
}

bool SendClicked(const TWatcher& w, int id) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(w.Service(), MenuPath(w), kMenuInterface, "Event");
    call << id << QString("clicked") << QVariant::fromValue(QDBusVariant(0)) << 0u;
    return QDBusConnection::sessionBus().call(call).type() == QDBusMessage::ReplyMessage;
}

// Item `index` of the menu, or with `sub` >= 0 the visible item `sub` of its submenu.
bool ClickMenuItem(const TWatcher& w, int index, int sub) {
    const auto items = MenuItems(w);
    if (index < 0 || index >= items.size()) return false;
    if (sub < 0) return SendClicked(w, items[index].first);
    const auto children = SubmenuItems(w, items[index].first);
    return sub < children.size() && SendClicked(w, children[sub].id);
}

QString Answer(const TWatcher& w, const TNotifications& n, const std::string& line) {
    if (line == "item") return w.Service().isEmpty() ? "-" : w.Service();
    if (line == "notes") return n.notes.join('|');
    if (w.Service().isEmpty()) return "no item";
    if (line == "tooltip") return ToolTipTitle(w);
    if (line == "colour") return Colour(w);
    if (line == "status") return Status(w);
    if (line == "menu") {
        QStringList labels;
        for (const auto& [id, label] : MenuItems(w)) labels << label;
        return labels.join('|');
    }
    if (line == "activate") return CallItem(w, "Activate") ? "ok" : "failed";
    if (line == "activate2")
        return CallItem(w, "Activate") && CallItem(w, "Activate") ? "ok" : "failed";
    if (line == "context") return CallItem(w, "ContextMenu") ? "ok" : "failed";
    if (line.rfind("click ", 0) == 0) {
        const QStringList n = QString::fromStdString(line.substr(6)).split(' ');
        const int sub = n.size() > 1 ? n[1].toInt() : -1;
        return ClickMenuItem(w, n[0].toInt(), sub) ? "ok" : "failed";
    }
    if (line.rfind("submenu ", 0) == 0) {
        const auto items = MenuItems(w);
        const int index = std::stoi(line.substr(8));
        if (index < 0 || index >= items.size()) return "no such item";
        QStringList labels;
        for (const TSubItem& item : SubmenuItems(w, items[index].first))
            labels << item.label + (item.checked ? "*" : "");
        return labels.join('|');
    }
    return "unknown command";
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    TWatcher watcher;
    if (!bus.isConnected() ||
        !bus.registerObject("/StatusNotifierWatcher", &watcher,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals |
                                QDBusConnection::ExportAllProperties) ||
        !bus.registerService("org.kde.StatusNotifierWatcher")) {
        std::fprintf(stderr, "sni_host: cannot take the watcher's name\n");
        return 1;
    }
    TNotifications notifications;
    const bool notify = !(argc > 1 && QByteArray(argv[1]) == "--no-notifications");
    if (notify &&
        (!bus.registerObject("/org/freedesktop/Notifications", &notifications,
                             QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals) ||
         !bus.registerService("org.freedesktop.Notifications"))) {
        std::fprintf(stderr, "sni_host: cannot take the notification service's name\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        std::string line;
        if (!std::getline(std::cin, line)) return QCoreApplication::exit(0);
        std::printf("%s\n", qUtf8Printable(Answer(watcher, notifications, line)));
        std::fflush(stdout);
    });
    return app.exec();
}

#include "sni_host.moc"
