#include "app/portal_qt.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QTimer>
#include <cstdio>
#include <string>

#include "app/language_qt.h"
#include "core/messages.h"

namespace brelvia {

namespace {

constexpr const char* kService = "org.freedesktop.portal.Desktop";
constexpr const char* kPath = "/org/freedesktop/portal/desktop";
constexpr const char* kInterface = "org.freedesktop.portal.GlobalShortcuts";
constexpr const char* kRequest = "org.freedesktop.portal.Request";
// How long the question at start waits for a portal (one started on demand takes a moment).
constexpr int kAskMs = 5000;
// While the portal is gone, how often it is asked for (the bus starts one on demand).
constexpr int kRetryMs = 3000;

// One shortcut as the portal takes and reports it: (sa{sv}).
struct TShortcutArg {
    QString id;
    QVariantMap options;
};

QDBusArgument& operator<<(QDBusArgument& arg, const TShortcutArg& s) {
    arg.beginStructure();
    arg << s.id << s.options;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, TShortcutArg& s) {
    arg.beginStructure();
    arg >> s.id >> s.options;
    arg.endStructure();
    return arg;
}

}  // namespace

}  // namespace brelvia

// Q_DECLARE_METATYPE specialises a Qt template and has to stand at global scope, so the namespace
// is closed around it. It must come before the first use of the type in a QVariant.
Q_DECLARE_METATYPE(brelvia::TShortcutArg)

namespace brelvia {

namespace {

using TShortcutArgs = QList<TShortcutArg>;

// Without these registrations QtDBus cannot marshal the shortcut list that BindShortcuts takes, so
// the constructor runs this before anything is sent.
void RegisterTypes() {
    qDBusRegisterMetaType<TShortcutArg>();
    qDBusRegisterMetaType<TShortcutArgs>();
}

// The trigger the portal reports for the hot key's shortcut in a list of shortcuts (a variant
// or an argument of type a(sa{sv})).
std::string TriggerOf(const QVariant& value) {
    TShortcutArgs list;
    // QtDBus hands over nested structures still packed in a QDBusArgument; the other branch takes
    // a list that is already unpacked.
    if (value.canConvert<QDBusArgument>())
        value.value<QDBusArgument>() >> list;
    else
        list = value.value<TShortcutArgs>();
    for (const TShortcutArg& s : list)
        if (s.id == kPortalShortcutId)
            return s.options.value("trigger_description").toString().toStdString();
    // Empty when the shortcut is not in the list or the portal gave no description for it.
    return "";
}

// The a{sv} results of a Response signal, and whether it was a success (response 0).
bool Results(const QDBusMessage& message, QVariantMap& results) {
    // A Response carries the code first and the map second. With fewer than two arguments
    // `results` stays untouched and the answer counts as a failure.
    const QList<QVariant> args = message.arguments();
    if (args.size() < 2) return false;
    const QDBusArgument map = args[1].value<QDBusArgument>();
    map >> results;
    return args[0].toUInt() == 0;
}

// Accepts the handle as an object path or as a plain string. A missing entry gives an empty path,
// which OnSessionCreated takes as a failure.
QString SessionPath(const QVariant& value) {
    if (value.canConvert<QDBusObjectPath>()) return value.value<QDBusObjectPath>().path();
    return value.toString();
}

// The session's token: one for each key. Plasma 5.27 keeps the keys of a program without an
// application id under its session's token, from run to run: under a token of its own, a row
// chosen later is not bound to the key that an earlier row kept under the same token.
QString SessionToken(const std::string& trigger) {
    QString token = "brelvia_";
    for (const QChar c : QString::fromStdString(trigger))
        token += c.unicode() < 128 && c.isLetterOrNumber() ? c : QChar('_');
    return token;
}

// The question whose answer says the portal is there with GlobalShortcuts: its version.
QDBusMessage VersionQuestion() {
    QDBusMessage get =
        QDBusMessage::createMethodCall(kService, kPath, "org.freedesktop.DBus.Properties", "Get");
    get << QString(kInterface) << QString("version");
    return get;
}

}  // namespace

// Blocks the caller for up to kAskMs; an error reply and a time-out both come back as something
// other than ReplyMessage.
bool PortalOffersShortcuts(const QDBusConnection& bus) {
    if (!bus.isConnected()) return false;
    return bus.call(VersionQuestion(), QDBus::Block, kAskMs).type() == QDBusMessage::ReplyMessage;
}

TShortcutPortalQt::TShortcutPortalQt(TKeyStatePortal& keys, QDBusConnection bus, bool there)
    : FKeys(keys), FBus(std::move(bus)) {
    RegisterTypes();
    // The slots take the whole QDBusMessage, so each handler picks the arguments out itself and
    // can check their number and the path.
    for (const auto& [name, slot] :
         {std::pair{"Activated", SLOT(OnActivated(QDBusMessage))},
          std::pair{"Deactivated", SLOT(OnDeactivated(QDBusMessage))},
          std::pair{"ShortcutsChanged", SLOT(OnShortcutsChanged(QDBusMessage))}})
        FBus.connect(kService, kPath, kInterface, name, this, slot);
    auto* watcher =
        new QDBusServiceWatcher(kService, FBus, QDBusServiceWatcher::WatchForOwnerChange, this);
    // A new owner is a new portal: what the old one had is gone with it.
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString& oldOwner, const QString& newOwner) {
                // A direct change of owner runs both steps, Gone before Back, so that the old
                // session is forgotten before FKeys hears of the new portal. A first start has no
                // old owner and runs Back alone.
                if (!oldOwner.isEmpty()) Gone();
                if (!newOwner.isEmpty()) Back();
            });
    FRetry = new QTimer(this);
    FRetry->setInterval(kRetryMs);
    connect(FRetry, &QTimer::timeout, this, [this] {
        // Asked asynchronously, so the event loop keeps running. An error changes nothing here,
        // and the next tick asks again.
        auto* call = new QDBusPendingCallWatcher(FBus.asyncCall(VersionQuestion(), kAskMs), this);
        connect(call, &QDBusPendingCallWatcher::finished, this, [this, call] {
            if (!call->isError()) Back();
            call->deleteLater();
        });
    });
    if (!there) FRetry->start();
}

// No answer to the last request is awaited any longer.
void TShortcutPortalQt::Forget() {
    // The disconnect has to name the same path and slot as the connect did, which is why
    // FRequestSlot is kept beside FRequest.
    if (!FRequest.isEmpty())
        FBus.disconnect(kService, FRequest, kRequest, "Response", this, FRequestSlot);
    FRequest.clear();
}

// The session object went with its portal, so it is cleared here without a Close call.
void TShortcutPortalQt::Gone() {
    FSession.clear();
    Forget();
    FKeys.OnGone();
    FRetry->start();
}

void TShortcutPortalQt::Back() {
    FRetry->stop();
    FKeys.OnBack();
}

void TShortcutPortalQt::Ask(const QString& method, const QVariantList& args, const QString& token,
                            const char* slot) {
    QString sender = FBus.baseService().mid(1);
    sender.replace('.', '_');
    Forget();
    FRequest = QString("%1/request/%2/%3").arg(kPath, sender, token);
    FRequestSlot = slot;
    FBus.connect(kService, FRequest, kRequest, "Response", this, slot);
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
    call.setArguments(args);
    auto* pending = new QDBusPendingCallWatcher(FBus.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this, pending, method] {
        if (pending->isError() && FWanted) {
            const std::string failed =
                Fill(msg::kKeyPortalFailed,
                     {method.toStdString(), pending->error().message().toStdString()});
            std::fprintf(stderr, "brelvia: %s\n",
                         qUtf8Printable(TranslatedReport(Fill(msg::kKeyLine, {failed}))));
            FKeys.OnBound(false, "");
        }
        pending->deleteLater();
    });
}

// The one shortcut, as CreateSession's option and BindShortcuts' argument take it.
QVariant TShortcutPortalQt::Shortcuts() const {
    QVariantMap options{{"description", TranslatedReport(FShortcut.description)}};
    if (!FShortcut.trigger.empty())
        options["preferred_trigger"] = QString::fromStdString(FShortcut.trigger);
    return QVariant::fromValue(TShortcutArgs{{QString::fromStdString(FShortcut.id), options}});
}

void TShortcutPortalQt::Open(const TPortalShortcut& shortcut) {
    FShortcut = shortcut;
    FWanted = true;
    const QString token = QString("brelvia%1").arg(++FTokens);
    // Plasma 5.27's backend registers only the shortcuts CreateSession names, and ignores the
    // list BindShortcuts brings; other desktops bind what BindShortcuts brings.
    const QVariantMap options{{"handle_token", token},
                              {"session_handle_token", SessionToken(shortcut.trigger)},
                              {"shortcuts", Shortcuts()}};
    Ask("CreateSession", {options}, token, SLOT(OnSessionCreated(QDBusMessage)));
}

void TShortcutPortalQt::Close() {
    // Cleared first, so that an answer or error still on its way is dropped by the checks on
    // FWanted.
    FWanted = false;
    Forget();
    if (FSession.isEmpty()) return;
    FBus.asyncCall(QDBusMessage::createMethodCall(kService, FSession,
                                                  "org.freedesktop.portal.Session", "Close"));
    FSession.clear();
}

void TShortcutPortalQt::OnSessionCreated(const QDBusMessage& message) {
    QVariantMap results;
    if (!FWanted || message.path() != FRequest) return;
    if (!Results(message, results) || SessionPath(results.value("session_handle")).isEmpty()) {
        FKeys.OnBound(false, "");
        return;
    }
    FSession = SessionPath(results.value("session_handle"));
    const QString token = QString("brelvia%1").arg(++FTokens);
    Ask("BindShortcuts",
        {QVariant::fromValue(QDBusObjectPath(FSession)), Shortcuts(), QString(),
         QVariantMap{{"handle_token", token}}},
        token, SLOT(OnShortcutsBound(QDBusMessage)));
}

void TShortcutPortalQt::OnShortcutsBound(const QDBusMessage& message) {
    QVariantMap results;
    if (!FWanted || message.path() != FRequest) return;
    // Comes after the path check above, since it clears FRequest.
    Forget();
    const bool ok = Results(message, results);
    FKeys.OnBound(ok, ok ? TriggerOf(results.value("shortcuts")) : "");
}

// The signals are subscribed to for the whole interface, so those of other sessions are sorted out
// here. A true result also guarantees the second argument, which the three handlers below read
// without checking.
bool TShortcutPortalQt::OurSession(const QDBusMessage& message) const {
    const QList<QVariant> args = message.arguments();
    return !FSession.isEmpty() && args.size() >= 2 &&
           args[0].value<QDBusObjectPath>().path() == FSession;
}

namespace {

// The shortcut's id and the timestamp (ms) of an Activated or Deactivated signal.
std::pair<std::string, uint64_t> Activation(const QDBusMessage& message) {
    const QList<QVariant> args = message.arguments();
    return {args[1].toString().toStdString(), args.value(2).toULongLong()};
}

}  // namespace

void TShortcutPortalQt::OnActivated(const QDBusMessage& message) {
    if (!OurSession(message)) return;
    const auto [id, at] = Activation(message);
    FKeys.OnActivated(id, at);
}

void TShortcutPortalQt::OnDeactivated(const QDBusMessage& message) {
    if (!OurSession(message)) return;
    const auto [id, at] = Activation(message);
    FKeys.OnDeactivated(id, at);
}

void TShortcutPortalQt::OnShortcutsChanged(const QDBusMessage& message) {
    if (OurSession(message)) FKeys.OnChanged(TriggerOf(message.arguments()[1]));
}

}  // namespace brelvia
