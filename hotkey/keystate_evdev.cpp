#include "hotkey/keystate_evdev.h"

#include <dirent.h>
#include <fcntl.h>
#include <libevdev/libevdev.h>
#include <sys/epoll.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "hotkey/learnkey.h"
#include "hotkey/vkmap_evdev.h"

namespace brelvia {

namespace {

constexpr int kVkCount = 256;
constexpr int16_t kDownNow = static_cast<int16_t>(0x8000);
constexpr int16_t kWentDown = 1;

// Device nodes are named event<N>; the folder holds other things too (by-id, mice, js0).
bool IsEventNode(const char* name) {
    if (std::strncmp(name, "event", 5) != 0 || name[5] == '\0') return false;
    for (const char* p = name + 5; *p; ++p)
        if (*p < '0' || *p > '9') return false;
    return true;
}

struct TDevice {
    std::string name;
    int fd = -1;
    libevdev* dev = nullptr;
};

}  // namespace

// "Down now" is the state libevdev keeps from each device's events (and takes afresh from the
// kernel after the device's queue overflowed); "went down since the previous question" is
// latched as each press is read, with its lock and modifier condition as it stands then.
struct TKeyStateEvdev::Impl {
    std::string folder;
    int inotifyFd = -1;
    int epollFd = -1;
    std::vector<std::unique_ptr<TDevice>> devices;
    std::set<std::string> refused;
    std::array<bool, kVkCount> latched{};
    // The same for the kernel's codes a learned key is asked by; the first press since the
    // last TakePress.
    std::array<bool, KEY_CNT> latchedCodes{};
    TKeyPress press;

    explicit Impl(std::string dir) : folder(std::move(dir)) {
        epollFd = epoll_create1(EPOLL_CLOEXEC);
        inotifyFd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (inotifyFd >= 0) {
            // Watched before the folder is read, so that no device slips in between.
            const uint32_t mask = IN_CREATE | IN_ATTRIB | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM;
            if (inotify_add_watch(inotifyFd, folder.c_str(), mask) < 0) {
                close(inotifyFd);
                inotifyFd = -1;
            } else {
                Watch(inotifyFd, nullptr);
            }
        }
        if (DIR* d = opendir(folder.c_str())) {
            while (const dirent* e = readdir(d)) Open(e->d_name);
            closedir(d);
        }
    }

    ~Impl() {
        while (!devices.empty()) Close(devices.back().get());
        if (inotifyFd >= 0) close(inotifyFd);
        if (epollFd >= 0) close(epollFd);
    }

    void Watch(int fd, TDevice* device) {
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.ptr = device;
        epoll_ctl(epollFd, EPOLL_CTL_ADD, fd, &ev);
    }

    TDevice* Find(const std::string& name) {
        for (auto& d : devices)
            if (d->name == name) return d.get();
        return nullptr;
    }

    void Open(const char* name) {
        if (!IsEventNode(name) || Find(name)) return;
        const std::string path = folder + "/" + name;
        const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            // udev may still be setting the node's group: its change of mode comes as IN_ATTRIB.
            if (errno == EACCES || errno == EPERM) refused.insert(name);
            return;
        }
        refused.erase(name);
        libevdev* dev = nullptr;
        if (libevdev_new_from_fd(fd, &dev) < 0 || !libevdev_has_event_type(dev, EV_KEY)) {
            if (dev) libevdev_free(dev);
            close(fd);
            return;
        }
        DropMotion(fd);
        auto device = std::make_unique<TDevice>();
        device->name = name;
        device->fd = fd;
        device->dev = dev;
        Watch(fd, device.get());
        devices.push_back(std::move(device));
    }

    // Movements of a mouse or a touchpad would wake the program at every move: the kernel drops
    // them for this reader (and a report with nothing left in it). Older kernels refuse; then
    // they are read and ignored.
    static void DropMotion(int fd) {
        for (unsigned type : {EV_REL, EV_ABS, EV_MSC}) {
            input_mask mask{type, 0, 0};
            ioctl(fd, EVIOCSMASK, &mask);
        }
    }

    void Close(TDevice* device) {
        epoll_ctl(epollFd, EPOLL_CTL_DEL, device->fd, nullptr);
        libevdev_free(device->dev);
        close(device->fd);
        for (size_t i = 0; i < devices.size(); ++i)
            if (devices[i].get() == device) {
                devices.erase(devices.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
    }

    void Drain() {
        ReadFolderChanges();
        for (size_t i = 0; i < devices.size();) {
            if (Read(*devices[i]))
                ++i;
            else
                Close(devices[i].get());  // unplugged
        }
    }

    void ReadFolderChanges() {
        if (inotifyFd < 0) return;
        alignas(inotify_event) char buf[4096];
        for (;;) {
            const ssize_t n = read(inotifyFd, buf, sizeof buf);
            if (n <= 0) return;
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
                if (e->len == 0) continue;
                if (e->mask & (IN_DELETE | IN_MOVED_FROM)) {
                    refused.erase(e->name);
                    if (TDevice* d = Find(e->name)) {
                        Read(*d);  // what it said before it went still counts
                        Close(d);
                    }
                } else {
                    Open(e->name);
                }
            }
        }
    }

    // Reads what the device has queued; false once the device is gone.
    bool Read(TDevice& d) {
        unsigned flag = LIBEVDEV_READ_FLAG_NORMAL;
        for (;;) {
            input_event ev{};
            const int rc = libevdev_next_event(d.dev, flag, &ev);
            if (rc == LIBEVDEV_READ_STATUS_SUCCESS || rc == LIBEVDEV_READ_STATUS_SYNC) {
                // After an overflow the state is taken afresh: a key found down counts as a press.
                if (rc == LIBEVDEV_READ_STATUS_SYNC) flag = LIBEVDEV_READ_FLAG_SYNC;
                // A press while another device holds the same key is no new press of it.
                if (ev.type == EV_KEY && ev.value == 1 && !DownElsewhere(ev.code, d))
                    Latch(ev.code);
            } else if (rc == -EAGAIN && flag == LIBEVDEV_READ_FLAG_SYNC) {
                flag = LIBEVDEV_READ_FLAG_NORMAL;
            } else {
                return rc == -EAGAIN;
            }
        }
    }

    void Latch(unsigned code) {
        for (const TVkEvCode& row : VkEvCodes())
            if (row.code == code && Holds(row.cond)) latched[row.vk] = true;
        if (code < latchedCodes.size()) latchedCodes[code] = true;
        if (press.code) return;
        press.code = PressCodeOf(code, [this](TEvCond cond) { return Holds(cond); });
        const char* name = libevdev_event_code_get_name(EV_KEY, code);
        press.name = name ? name : "";
    }

    bool DownElsewhere(unsigned code, const TDevice& device) const {
        for (const auto& d : devices)
            if (d.get() != &device && libevdev_get_event_value(d->dev, EV_KEY, code)) return true;
        return false;
    }

    bool AnyDown(unsigned code) const {
        for (const auto& d : devices)
            if (libevdev_get_event_value(d->dev, EV_KEY, code)) return true;
        return false;
    }

    // The Num Lock LED of any device that has one: the desktop lights it on every keyboard.
    bool NumLock() const {
        for (const auto& d : devices)
            if (libevdev_get_event_value(d->dev, EV_LED, LED_NUML)) return true;
        return false;
    }

    bool Holds(TEvCond cond) const {
        switch (cond) {
            case TEvCond::Plain:
                return true;
            case TEvCond::NumLockOn:
                return NumLock();
            case TEvCond::NumLockOff:
                return !NumLock();
            case TEvCond::Control:
                return AnyDown(KEY_LEFTCTRL) || AnyDown(KEY_RIGHTCTRL);
            case TEvCond::NoControl:
                return !AnyDown(KEY_LEFTCTRL) && !AnyDown(KEY_RIGHTCTRL);
        }
        return false;
    }

    // A learned key without a virtual key, by its kernel code.
    int16_t QueryCode(unsigned code) {
        if (code >= latchedCodes.size()) return 0;
        Drain();
        const bool went = std::exchange(latchedCodes[code], false);
        return static_cast<int16_t>((AnyDown(code) ? kDownNow : 0) | (went ? kWentDown : 0));
    }

    int16_t Query(int vk) {
        if (vk >= kEvCodeBase) return QueryCode(static_cast<unsigned>(vk - kEvCodeBase));
        if (vk < 0 || vk >= kVkCount) return 0;
        Drain();
        bool down = false;
        for (const TVkEvCode& row : VkEvCodes())
            if (row.vk == vk && Holds(row.cond) && AnyDown(row.code)) down = true;
        const bool went = latched[static_cast<size_t>(vk)];
        latched[static_cast<size_t>(vk)] = false;
        return static_cast<int16_t>((down ? kDownNow : 0) | (went ? kWentDown : 0));
    }

    static bool HasKeyboardKeys(const libevdev* dev) {
        for (unsigned code = KEY_ESC; code < BTN_MISC; ++code)
            if (libevdev_has_event_code(dev, EV_KEY, code)) return true;
        return false;
    }
};

TKeyStateEvdev::TKeyStateEvdev(const std::string& folder) : FImpl(std::make_unique<Impl>(folder)) {}
TKeyStateEvdev::~TKeyStateEvdev() = default;

int16_t TKeyStateEvdev::GetAsyncKeyState(int vk) {
    return FImpl->Query(vk);
}

TKeyPress TKeyStateEvdev::TakePress() {
    FImpl->Drain();
    return std::exchange(FImpl->press, {});
}

int TKeyStateEvdev::EventFd() const {
    return FImpl->epollFd;
}

void TKeyStateEvdev::Pump() {
    FImpl->Drain();
}

int TKeyStateEvdev::Keyboards() const {
    int n = 0;
    for (const auto& d : FImpl->devices) n += Impl::HasKeyboardKeys(d->dev) ? 1 : 0;
    return n;
}

int TKeyStateEvdev::Devices() const {
    return static_cast<int>(FImpl->devices.size());
}

int TKeyStateEvdev::Refused() const {
    return static_cast<int>(FImpl->refused.size());
}

}  // namespace brelvia
