// The desktop's GlobalShortcuts portal over the session bus (QtDBus): a session with the one
// shortcut, its Activated and Deactivated signals, and the portal's coming and going.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include "hotkey/keystate_portal.h"

class QDBusMessage;
class QTimer;

namespace brelvia {

// True where the session bus has the portal and it offers GlobalShortcuts (asked once at start,
// which also starts a portal that the bus starts on demand).
bool PortalOffersShortcuts(const QDBusConnection& bus);

class TShortcutPortalQt : public QObject, public IShortcutPortal {
    Q_OBJECT
public:
    // `there`: the portal answered at start; if not, it is asked for until it does.
    TShortcutPortalQt(TKeyStatePortal& keys, QDBusConnection bus, bool there);
    void Open(const TPortalShortcut& shortcut) override;
    void Close() override;

private slots:
    void OnSessionCreated(const QDBusMessage& message);
    void OnShortcutsBound(const QDBusMessage& message);
    void OnActivated(const QDBusMessage& message);
    void OnDeactivated(const QDBusMessage& message);
    void OnShortcutsChanged(const QDBusMessage& message);

private:
    // Calls a portal method that answers through a Request object: the answer's signal is
    // subscribed to before the call, at the path the token makes.
    void Ask(const QString& method, const QVariantList& args, const QString& token,
             const char* slot);
    void Forget();
    QVariant Shortcuts() const;
    bool OurSession(const QDBusMessage& message) const;
    void Gone();
    void Back();

    TKeyStatePortal& FKeys;
    QDBusConnection FBus;
    TPortalShortcut FShortcut;
    QString FSession;  // the session's object path while one is open
    QString FRequest;  // the Request path whose Response is awaited
    const char* FRequestSlot = nullptr;
    unsigned FTokens = 0;
    bool FWanted = false;  // Open asked, Close not since
    QTimer* FRetry = nullptr;
};

}  // namespace brelvia
