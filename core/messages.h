// The fixed texts of every failure the program reports, in one place for every subsystem. The
// front-end's error report shows them as they stand.
#pragma once

namespace brelvia {
namespace msg {

// The serial port and the port list.
inline constexpr const char* kNoPort = "Попытка открыть несуществующий COM-порт";
inline constexpr const char* kPortBusy = "Порт занят другой программой";
inline constexpr const char* kSetupComm = "Ошибка функции SetupComm";
inline constexpr const char* kSetCommState = "Ошибка функции SetCommState";
inline constexpr const char* kSetCommTimeouts = "Ошибка функции SetCommTimeouts";
inline constexpr const char* kEscapeCommFunction = "Ошибка функции EscapeCommFunction";
inline constexpr const char* kPurgeComm = "Ошибка функции PurgeComm";
inline constexpr const char* kGetCommModemStatus = "Ошибка функции GetCommModemStatus";
inline constexpr const char* kClearCommError = "Ошибка функции ClearCommError";
inline constexpr const char* kPortOpen = "Нельзя менять свойство, пока порт открыт";
inline constexpr const char* kRegistry = "Ошибка обращения к системному реестру";
// A press with no port selected in the list.
inline constexpr const char* kNoPortChosen = "Порт не выбран";
// A target of a kind this program cannot key here (a name from another platform's file); the
// name follows.
inline constexpr const char* kNoSuchTarget = "Такой вид цели здесь не поддерживается: ";

// The USB sound interfaces' GPIO; the node's name follows ("hidraw0").
inline constexpr const char* kGpioNotFound = "Интерфейс GPIO не найден: ";
inline constexpr const char* kGpioDenied = "Нет прав на запись в интерфейс GPIO (правило udev): ";
inline constexpr const char* kGpioNotInterface = "Устройство не является интерфейсом GPIO: ";
inline constexpr const char* kGpioWrite = "Ошибка записи в интерфейс GPIO: ";
inline constexpr const char* kGpioGone = "Интерфейс GPIO отключён: ";

// rigctld; the target's address follows ("localhost:4532"), for a refusal with the rig's code
// after it (", RPRT -11"); for a bad address, the text the operator gave.
inline constexpr const char* kRigctldNoConnection = "Нет связи с rigctld: ";
inline constexpr const char* kRigctldLost = "Связь с rigctld потеряна: ";
inline constexpr const char* kRigctldBadAnswer = "Непонятный ответ rigctld: ";
inline constexpr const char* kRigctldRefused = "rigctld отказал в команде PTT: ";
inline constexpr const char* kRigctldAddress = "Неверный адрес rigctld: ";

// The station's further outputs in ptt.ini; the line follows ("Output2=ttyUSB1 RTS").
inline constexpr const char* kOutputUnread =
    "Значение в ptt.ini не удалось прочитать, оно не используется: ";
inline constexpr const char* kOutputTwice = "Выход назван в ptt.ini дважды и не используется: ";
inline constexpr const char* kOutputIsTarget = "Выход совпадает с целью окна и не используется: ";
// The "Station..." dialog refuses what it cannot store; the row follows ("Output 2"), for a
// target named twice or the window's own, with the target ("Output 2 (ttyUSB1)").
inline constexpr const char* kStationTarget = "Цель выхода не указана или содержит пробел: ";
inline constexpr const char* kStationDelay =
    "Задержка должна быть целым числом миллисекунд от 0 до 5000: ";
inline constexpr const char* kStationSerialLines =
    "Выход на последовательный порт должен управлять линией RTS и/или DTR: ";
inline constexpr const char* kStationGpioPin =
    "Выход GPIO должен управлять одним выводом, GPIO1..GPIO8, и только им: ";
inline constexpr const char* kStationRigctldLines =
    "Выход на rigctld не управляется линиями RTS, DTR или GPIO: ";
inline constexpr const char* kStationTwice = "Эта цель уже названа другим выходом: ";
inline constexpr const char* kStationIsTarget = "Эта цель уже выбрана в окне программы: ";
// The dialog's foot switch: a port that is not one word; a port that keys, with power asked
// ("Foot switch (ttyUSB1)").
inline constexpr const char* kStationFootSwitch = "Порт педали должен быть одним словом: ";
inline constexpr const char* kStationFootSwitchPower =
    "Порт, который ключит передатчик, не может питать педаль: ";
// The foot switch's port went away (or is not there at the start): what it keyed is released.
// The port follows.
inline constexpr const char* kFootSwitchGone = "Порт педали недоступен, педаль не работает: ";
// A foot switch on a port that keys is never powered by its RTS and DTR. The value follows.
// This build has no watch of a port's status lines: the foot switch is not used. The value follows.
inline constexpr const char* kFootSwitchUnsupported =
    "Педаль на линии состояния порта в этой версии не поддерживается: ";
// This build cannot watch a port that keys (Windows opens a port for one handle at a time): the
// foot switch is not used. The value follows.
inline constexpr const char* kFootSwitchOnKeyingPort =
    "Педаль на порту, который ключит передатчик, в этой версии не поддерживается: ";
inline constexpr const char* kFootSwitchNoPower =
    "Порт педали сам ключит передатчик, питание на него не подаётся: ";

// Learning a hot key: press a key (Esc cancels); the key learned, its name following; nothing
// was pressed in time.
inline constexpr const char* kLearnKeyPress =
    "Нажмите клавишу или кнопку для горячей клавиши (Esc — отмена)";
inline constexpr const char* kLearnKeyLearned = "Горячая клавиша: ";
inline constexpr const char* kLearnKeyTimedOut =
    "Клавиша не нажата, горячая клавиша осталась прежней";

// The release guard cannot be started while a target is keyed: should the program die, the
// target stays keyed. The targets follow ("rigctld 127.0.0.1:4532").
inline constexpr const char* kGuardUnavailable =
    "Не удаётся запустить сторожевой процесс; при аварийном завершении программы останется в "
    "передаче: ";

// A target is keyed that the release guard would not take (its name is not one the guard
// accepts): should the program die, it stays keyed. The targets follow.
inline constexpr const char* kGuardRefused =
    "Сторожевой процесс не принимает этот выход; при аварийном завершении программы он "
    "останется в передаче: ";

// Audio capture.
inline constexpr const char* kNoInputDevice = "Не найдено устройств ввода";
inline constexpr const char* kCannotOpenInput = "Невозможно открыть устройство ввода";
inline constexpr const char* kCannotPrepare = "Невозможно создать буфер чтения данных";
inline constexpr const char* kCannotStart = "Невозможно начать чтение данных";
inline constexpr const char* kBufferError = "Ошибка работы с буфером данных";
// The input stopped handing back blocks without an error (a suspended source, a frozen server).
inline constexpr const char* kCaptureStalled = "Микрофон перестал передавать звук";
// The input the operator chose is not there (at start, or it was unplugged); its name follows.
inline constexpr const char* kChosenInputAbsent = "Выбранный микрофон не подключён: ";

// The hot key through the desktop's shortcut portal: the desktop bound it to no key; it cannot
// tell a held key from a tap, and the release is read from the X server, or each press toggles.
inline constexpr const char* kHotKeyNoKeyBound =
    "Рабочий стол не назначил горячей клавише ни одной клавиши: назначьте её в настройках "
    "комбинаций клавиш рабочего стола";
inline constexpr const char* kHotKeyReleaseFromX11 =
    "Рабочий стол не сообщает, удерживается ли горячая клавиша: её отпускание читается с "
    "X-сервера";
inline constexpr const char* kHotKeyHoldToggles =
    "Рабочий стол не сообщает, удерживается ли горячая клавиша: в режиме удержания каждое "
    "нажатие переключает передачу";

// The settings file; the file's path follows.
inline constexpr const char* kUnableToWrite = "Unable to write to ";
inline constexpr const char* kSettingsUnreadable =
    "Файл настроек не удалось прочитать; он оставлен как есть, настройки не сохраняются: ";

// Every text above, for the translation of the reports (app/i18n holds the English catalogue).
inline constexpr const char* kAll[] = {kNoPort,
                                       kPortBusy,
                                       kSetupComm,
                                       kSetCommState,
                                       kSetCommTimeouts,
                                       kEscapeCommFunction,
                                       kPurgeComm,
                                       kGetCommModemStatus,
                                       kClearCommError,
                                       kPortOpen,
                                       kRegistry,
                                       kNoPortChosen,
                                       kNoSuchTarget,
                                       kGpioNotFound,
                                       kGpioDenied,
                                       kGpioNotInterface,
                                       kGpioWrite,
                                       kGpioGone,
                                       kRigctldNoConnection,
                                       kRigctldLost,
                                       kRigctldBadAnswer,
                                       kRigctldRefused,
                                       kRigctldAddress,
                                       kNoInputDevice,
                                       kCannotOpenInput,
                                       kCannotPrepare,
                                       kCannotStart,
                                       kBufferError,
                                       kCaptureStalled,
                                       kChosenInputAbsent,
                                       kUnableToWrite,
                                       kSettingsUnreadable,
                                       kGuardUnavailable,
                                       kGuardRefused,
                                       kOutputUnread,
                                       kOutputTwice,
                                       kOutputIsTarget,
                                       kStationTarget,
                                       kStationDelay,
                                       kStationSerialLines,
                                       kStationGpioPin,
                                       kStationRigctldLines,
                                       kStationTwice,
                                       kStationIsTarget,
                                       kStationFootSwitch,
                                       kStationFootSwitchPower,
                                       kFootSwitchGone,
                                       kFootSwitchNoPower,
                                       kFootSwitchUnsupported,
                                       kHotKeyNoKeyBound,
                                       kHotKeyReleaseFromX11,
                                       kHotKeyHoldToggles,
                                       kFootSwitchOnKeyingPort,
                                       kLearnKeyPress,
                                       kLearnKeyLearned,
                                       kLearnKeyTimedOut};

}  // namespace msg
}  // namespace brelvia
