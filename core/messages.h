// The fixed texts of every failure the program reports, and every other text it shows, in one
// place for every subsystem, in Russian; %1, %2 ... mark what Fill (core/language.h) puts in.
// Each has its English form in app/i18n/brelvia_en.ts, and each front-end shows it in the
// operator's language. A new text goes here, into kAll below, and into the catalogue.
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

// What the program says beside the tray icon and on stderr; %1, %2 ... are put in by Fill
// (core/language.h). The transmit time-out released the line; %1 is how long it was keyed.
inline constexpr const char* kTxTimeoutReleased = "Тайм-аут передачи (%1) истёк: линия отпущена.";
inline constexpr const char* kTxTimeoutReleasedVox =
    "Тайм-аут передачи (%1) истёк: линия отпущена. VOX снова включит передачу после паузы.";
// The stored time-out %1 of the file %2 cannot be read.
inline constexpr const char* kTxTimeoutUnread =
    "Тайм-аут передачи отключён: значение \"TransmitTimeout=%1\" в %2 не читается как число "
    "секунд.";
// The stored lines %1 that key low, of the file %2, name something else.
inline constexpr const char* kActiveLowUnread =
    "Ни одна линия не ключится низким уровнем: значение \"ActiveLow=%1\" в %2 называет не "
    "только RTS, DTR и GPIO.";
// On a Wayland desktop the hot key hears only what is typed into the window.
inline constexpr const char* kHotKeyInsideOnly =
    "Горячая клавиша работает только в окне программы: ни одно устройство ввода не читается. "
    "См. README (группа \"input\").";
// A duration, by the Russian rule of numbers (1, 21 минута; 2..4, 22 минуты; 5..20, 25
// минут); the English singular stands on its own.
inline constexpr const char* kMinutesOne = "%1 минута";
inline constexpr const char* kMinutesFew = "%1 минуты";
inline constexpr const char* kMinutesMany = "%1 минут";
inline constexpr const char* kOneMinute = "1 минута";
inline constexpr const char* kSecondsOne = "%1 секунда";
inline constexpr const char* kSecondsFew = "%1 секунды";
inline constexpr const char* kSecondsMany = "%1 секунд";
inline constexpr const char* kOneSecond = "1 секунда";

// The tray menu and the hints.
inline constexpr const char* kHoldToTalkItem = "Передача, пока нажата клавиша";
inline constexpr const char* kAddRigctldItem = "Добавить rigctld...";
inline constexpr const char* kTxTimeoutItem = "Тайм-аут передачи";
inline constexpr const char* kTxTimeoutOff = "Нет";
inline constexpr const char* kMicrophoneItem = "Микрофон";
// The default input; %1 is its name.
inline constexpr const char* kDefaultInput = "Микрофон по умолчанию";
inline constexpr const char* kDefaultInputNamed = "Микрофон по умолчанию (%1)";
// A chosen input %1 that is not there.
inline constexpr const char* kInputAbsentItem = "%1 (не подключён)";
// Which input the level bar and VOX hear; %1 is its name.
inline constexpr const char* kHearsNothing = "Ничего не слышно";
inline constexpr const char* kHearsNothingAbsent = "Ничего не слышно: %1 не подключён";
inline constexpr const char* kHearsInput = "Слышно: %1";
inline constexpr const char* kHearsDefault = "Слышно микрофон по умолчанию";
inline constexpr const char* kHearsDefaultNamed = "Слышно микрофон по умолчанию (%1)";
// A hot key source named on the command line or in BRELVIA_HOTKEY_SOURCE that there is none
// of; the name follows.
inline constexpr const char* kUnknownKeySource =
    "Неизвестный источник горячей клавиши (portal, evdev, x11, none, auto): ";
// No folder can hold the lock that keeps a second copy from starting.
inline constexpr const char* kNoLockFolder =
    "Программа не запущена: нет личной папки для блокировки, не дающей запустить вторую копию "
    "(проверены $XDG_RUNTIME_DIR, /tmp/brelvia-%1 и папка кэша)";
// The tray icon's tooltip on Linux: the program's hint and the line's state.
inline constexpr const char* kTrayTipOnAir = "BRELVIA for PowerSDR (в эфире)";
inline constexpr const char* kTrayTipReleased = "BRELVIA for PowerSDR (не в эфире)";
// The "Station..." dialog: its title, a row's name (%1 its number) and its controls' names,
// the columns, buttons and labels.
inline constexpr const char* kStationTitle = "Станция";
inline constexpr const char* kStationRow = "Выход %1";
inline constexpr const char* kStationRowLead = "Выход %1 опережение";
inline constexpr const char* kStationRowTail = "Выход %1 хвост";
inline constexpr const char* kStationColTarget = "цель";
inline constexpr const char* kStationColRtsLow = "RTS низкий";
inline constexpr const char* kStationColDtrLow = "DTR низкий";
inline constexpr const char* kStationColPin = "вывод GPIO";
inline constexpr const char* kStationColGpioLow = "GPIO низкий";
inline constexpr const char* kStationColLead = "опережение (мс)";
inline constexpr const char* kStationColTail = "хвост (мс)";
inline constexpr const char* kStationRemove = "Убрать";
inline constexpr const char* kStationAdd = "Добавить выход";
inline constexpr const char* kStationPttTail = "Хвост передачи (мс):";
inline constexpr const char* kStationPttTailLabel = "&Хвост передачи (мс):";
inline constexpr const char* kStationOwn = "Цель окна ключится низким уровнем:";
inline constexpr const char* kStationUnread =
    "не читается; остаётся как записано, пока не изменено";
inline constexpr const char* kStationNoPin = "нет";
inline constexpr const char* kStationPinLabel = "Вывод GPIO:";
inline constexpr const char* kStationLeadLabel = "Опережение (мс):";
inline constexpr const char* kStationTailLabel = "Хвост:";
inline constexpr const char* kCancel = "Отмена";
// The foot switch's group in the station dialog and its columns.
inline constexpr const char* kFootSwitchName = "Педаль";
inline constexpr const char* kFootSwitchColPort = "порт";
inline constexpr const char* kFootSwitchColLine = "линия";
inline constexpr const char* kFootSwitchColLow = "низкий";
inline constexpr const char* kFootSwitchColPower = "питание";
// The station's dialog, and the question of "Add rigctld...".
inline constexpr const char* kStationItem = "Станция...";
inline constexpr const char* kRigctldAsk = "Адрес rigctld (узел:порт):";
// The foot switch's item; %1 is its setting ("ttyUSB1 CTS").
inline constexpr const char* kFootSwitchItem = "Педаль: %1";

// What stderr says of the hot key's source, each line after "brelvia: ": the prefix, then the
// source chosen; %1 is a count, a hot key row's name ("F12"), the desktop's key ("CTRL+F12") or
// what the portal's call and its error were. " (выбрано)" follows a source named by the operator.
inline constexpr const char* kKeyLine = "горячая клавиша: %1";
inline constexpr const char* kKeyChosen = " (выбрано)";
// The same word as a station row without a pin, and one catalogue text.
inline constexpr const char* kKeyNone = kStationNoPin;
inline constexpr const char* kKeyDevices =
    "устройства ввода (клавиатур: %1, устройств с клавишами: %2)";
inline constexpr const char* kKeyDevicesRefused =
    "устройства ввода (клавиатур: %1, устройств с клавишами: %2, недоступных для чтения: %3)";
inline constexpr const char* kKeyNoKeyboard = "нет клавиатуры: %1; ";
inline constexpr const char* kKeyX11 = "X11%1";
inline constexpr const char* kKeyNoDisplay = ", но дисплея нет: все клавиши читаются отпущенными";
inline constexpr const char* kKeyNoX =
    "нет и дисплея X: источника нет, все клавиши читаются отпущенными";
inline constexpr const char* kKeyPortal = "портал рабочего стола (GlobalShortcuts)%1";
inline constexpr const char* kKeyPortalWaited = ", его ещё нет: ожидание";
inline constexpr const char* kKeyPortalButton =
    "портал рабочего стола назначает только клавиши, не \"%1\": кнопки мыши читаются с "
    "устройств ввода";
inline constexpr const char* kKeyPortalLearned =
    "портал рабочего стола не может назначить выученную клавишу: она читается с устройств ввода";
inline constexpr const char* kKeyLearnedFromDevices = "клавиша выучивается с устройств ввода";
inline constexpr const char* kKeyPortalNotBound =
    "портал рабочего стола не назначил комбинацию (отказ или отмена)";
inline constexpr const char* kKeyPortalBound = "портал рабочего стола назначил \"%1\" на %2";
inline constexpr const char* kKeyNoKeyYet = "пока никакую клавишу";
inline constexpr const char* kKeyPortalHeldUnknown =
    "портал рабочего стола сообщает об отпускании в момент нажатия и не отличает удержание "
    "клавиши: %1";
inline constexpr const char* kKeyReleaseFromX = "отпускание читается с X-сервера";
inline constexpr const char* kKeyEachPressToggles =
    "в режиме удержания каждое нажатие переключает передачу";
inline constexpr const char* kKeyPortalChanged = "рабочий стол изменил комбинацию: %1";
inline constexpr const char* kKeyNoKey = "клавиши нет";
inline constexpr const char* kKeyPortalGone =
    "портал рабочего стола пропал; ожидание его возвращения";
inline constexpr const char* kKeyPortalBack = "портал рабочего стола вернулся";
inline constexpr const char* kKeyPortalFailed = "вызов %1 портала рабочего стола не удался: %2";

// The --help text: its head (%1 is the program's name), each option's help, and its end.
// The hot key's shortcut as the desktop lists it (its key's row put in).
inline constexpr const char* kPortalShortcut = "Передача по нажатию: ключит передатчик (%1)";
// What the command line could not take, on stderr before the usage.
inline constexpr const char* kOptionUnknown = "неизвестный параметр '%1'";
inline constexpr const char* kArgumentUnexpected = "лишний аргумент '%1'";
inline constexpr const char* kOptionNeedsValue = "параметру '%1' нужно значение";
inline constexpr const char* kUsageHead =
    "Использование: %1 [ПАРАМЕТР]\nПередача по нажатию: ключит передатчик, поднимая линию RTS "
    "и/или DTR "
    "последовательного порта,\nпо кнопке, горячей клавише или VOX.\n\n";
inline constexpr const char* kUsageHelp = "показать эту справку и завершить работу";
inline constexpr const char* kUsageVersion = "показать версию и завершить работу";
inline constexpr const char* kUsageListPorts =
    "перечислить все цели, как их называет список портов, и завершить работу";
inline constexpr const char* kUsageHotKeySource =
    "откуда читать горячую клавишу: portal, evdev, x11, none или auto";
inline constexpr const char* kUsageTail =
    "\nСтандартные параметры Qt (-style, -platform, -display, -reverse, -qwindowgeometry,\n"
    "...) передаются библиотеке.\n"
    "\nБез параметров открывается окно; запуск при работающей копии возвращает окно этой\n"
    "копии.\n";

// The program's own title bar (where the compositor draws none): its buttons' hints.
inline constexpr const char* kTitleMinimize = "Свернуть";
inline constexpr const char* kTitleClose = "Закрыть";

// What a screen reader hears of the window beyond its captions: the on-air indicator's name in
// each state (its caption "On AIR" stays as the window shows it), and the level bar's name.
inline constexpr const char* kIndicatorReleased = "Индикатор On AIR: не в эфире";
inline constexpr const char* kIndicatorOnAir = "Индикатор On AIR: в эфире";
inline constexpr const char* kMicLevelName = "Уровень сигнала микрофона";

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
                                       kLearnKeyTimedOut,
                                       kTxTimeoutReleased,
                                       kTxTimeoutReleasedVox,
                                       kTxTimeoutUnread,
                                       kActiveLowUnread,
                                       kHotKeyInsideOnly,
                                       kMinutesOne,
                                       kMinutesFew,
                                       kMinutesMany,
                                       kOneMinute,
                                       kSecondsOne,
                                       kSecondsFew,
                                       kSecondsMany,
                                       kOneSecond,
                                       kHoldToTalkItem,
                                       kAddRigctldItem,
                                       kTxTimeoutItem,
                                       kTxTimeoutOff,
                                       kMicrophoneItem,
                                       kDefaultInput,
                                       kDefaultInputNamed,
                                       kInputAbsentItem,
                                       kHearsNothing,
                                       kHearsNothingAbsent,
                                       kHearsInput,
                                       kHearsDefault,
                                       kHearsDefaultNamed,
                                       kFootSwitchItem,
                                       kStationItem,
                                       kRigctldAsk,
                                       kUnknownKeySource,
                                       kNoLockFolder,
                                       kTrayTipOnAir,
                                       kTrayTipReleased,
                                       kStationTitle,
                                       kStationRow,
                                       kStationRowLead,
                                       kStationRowTail,
                                       kStationColTarget,
                                       kStationColRtsLow,
                                       kStationColDtrLow,
                                       kStationColPin,
                                       kStationColGpioLow,
                                       kStationColLead,
                                       kStationColTail,
                                       kStationRemove,
                                       kStationAdd,
                                       kStationPttTail,
                                       kStationPttTailLabel,
                                       kStationOwn,
                                       kStationUnread,
                                       kStationNoPin,
                                       kStationPinLabel,
                                       kStationLeadLabel,
                                       kStationTailLabel,
                                       kCancel,
                                       kFootSwitchName,
                                       kFootSwitchColPort,
                                       kFootSwitchColLine,
                                       kFootSwitchColLow,
                                       kFootSwitchColPower,
                                       kKeyLine,
                                       kKeyChosen,
                                       kKeyDevices,
                                       kKeyDevicesRefused,
                                       kKeyNoKeyboard,
                                       kKeyX11,
                                       kKeyNoDisplay,
                                       kKeyNoX,
                                       kKeyPortal,
                                       kKeyPortalWaited,
                                       kKeyPortalButton,
                                       kKeyPortalLearned,
                                       kKeyLearnedFromDevices,
                                       kKeyPortalNotBound,
                                       kKeyPortalBound,
                                       kKeyNoKeyYet,
                                       kKeyPortalHeldUnknown,
                                       kKeyReleaseFromX,
                                       kKeyEachPressToggles,
                                       kKeyPortalChanged,
                                       kKeyNoKey,
                                       kKeyPortalGone,
                                       kKeyPortalBack,
                                       kKeyPortalFailed,
                                       kUsageHead,
                                       kUsageHelp,
                                       kUsageVersion,
                                       kUsageListPorts,
                                       kUsageHotKeySource,
                                       kUsageTail,
                                       kTitleMinimize,
                                       kTitleClose,
                                       kIndicatorReleased,
                                       kIndicatorOnAir,
                                       kMicLevelName,
                                       kOptionUnknown,
                                       kArgumentUnexpected,
                                       kOptionNeedsValue,
                                       kPortalShortcut};

}  // namespace msg
}  // namespace brelvia
